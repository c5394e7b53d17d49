-- A ward database as the previous version made it (schema version 2),
-- with a patient in bed 3 of room 501, a snapshot day and a history event.
create table velto_schema (version integer not null);
insert into velto_schema values (2);
create table ward_bed (bed smallint primary key check (bed between 0 and 239), entry text not null default '', version bigint not null default 1);
create unique index ward_bed_entry on ward_bed (entry) where entry <> '';
create table ward_room (room smallint primary key check (room between 0 and 29), number text not null default '', colour text not null default '14737632', version bigint not null default 1);
insert into ward_bed (bed) select generate_series(0, 239);
insert into ward_room (room) select generate_series(0, 29);
create table patient_record (place text not null check (place in ('today', 'kept')), key text not null, content bytea not null, saved_by text not null default '', saved_at text not null default '', photo_path text not null default '', photo bytea, version bigint not null default 1, primary key (place, key));
create table snapshot_day (day text primary key, made_at timestamptz not null default now());
create table snapshot_file (day text not null references snapshot_day on delete cascade, name bytea not null, content bytea not null, primary key (day, name));
create table facility (id smallint primary key check (id = 1), content bytea not null, version bigint not null default 1);
create table staff_account (position integer not null unique, login_id text primary key, authority smallint not null, staff_name text not null, password_hash text not null, version bigint not null default 1);
create table ward_option (key text primary key, value text not null, version bigint not null default 1);
create table ward_history (seq bigserial unique, id text primary key, at text not null, login_id text not null, staff_name text not null, kind text not null, room text not null, bed text not null, patient_key text not null, detail text not null);
update ward_bed set entry = '佐藤_一郎_昭和10年5月3日' where bed = 3;
update ward_room set number = '501' where room = 0;
insert into patient_record (place, key, content, saved_by, saved_at) values ('today', '佐藤_一郎_昭和10年5月3日', convert_to('000:12345' || chr(13) || chr(10) || '001:佐藤' || chr(13) || chr(10), 'SJIS'), '山田', '2026/12/10 10:00:00');
insert into snapshot_day (day) values ('令和08年12月09日');
insert into ward_history (id, at, login_id, staff_name, kind, room, bed, patient_key, detail) values ('e1', '2026/12/10 10:00:00', 'nurse1', '山田', '入院', '501', '4', '佐藤_一郎_昭和10年5月3日', '');
