#pragma once
// Readies the ward for the run, once its folder or database is locked.
namespace velto {
struct AppContext;

// Data folders, today's era date and the first-start settings.
// False when the program must end (the failure has been reported). A
// settings file that exists but cannot be read ends the start untouched.
bool prepareDataFolders(AppContext &ctx);

} // namespace velto
