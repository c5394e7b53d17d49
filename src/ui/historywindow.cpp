/*
 * Shows the ward history as a filterable, read-only table and exports the rows on show. The
 * constructor reads the whole history once, under a busy guard, and then builds the date, patient
 * and staff filters over a HistoryTableModel. Every change to a filter calls applyFilter. It
 * builds a HistoryFilter from the controls and replaces the model's rows with what filterHistory
 * returns. It also refreshes the export button and the status line. exportShown writes only the
 * rows the model holds at that moment. If the read fails, the list is emptied and the filters and
 * export are disabled.
 */
#include "historywindow.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include "board/historyfilter.h"
#include "board/historytexts.h"
#include "core/appcontext.h"
#include "savefiledialog.h"
#include "statusrow.h"
#include "store/wardstore.h"

namespace velto {

namespace {

// headerData and fitColumnsToContent take titles from historytext::Columns by these indexes, so
// both orders must agree; ColumnCount must stay last because it is the column count.
enum Column { Time, LoginId, StaffName, Kind, Room, Bed, Patient, Detail, ColumnCount };

} // namespace

// The shown events as table rows; a history of years stays quick to show.
class HistoryTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Swaps in the whole row list with one model reset, so the view rereads every row and drops
    // its selection.
    void setEvents(QList<HistoryEvent> events)
    {
        beginResetModel();
        m_events = std::move(events);
        endResetModel();
    }
    const QList<HistoryEvent> &events() const { return m_events; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // Only the invisible root has children, which keeps the tree view a flat list.
        return parent.isValid() ? 0 : int(m_events.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : ColumnCount;
    }
    // Static, so fitColumnsToContent can measure exactly the text the table shows without going
    // through the model.
    static QString shownText(const HistoryEvent &e, int column)
    {
        switch (column) {
        case Time:
            return e.time;
        case LoginId:
            return e.loginId;
        case StaffName:
            return e.staffName;
        case Kind:
            return e.kind;
        case Room:
            return e.room;
        case Bed:
            return e.bed;
        case Patient:
            // The key itself is never shown, only patientDisplayName's text for it.
            return patientDisplayName(e.patientKey);
        case Detail:
            // One line per row: the tooltip shows a detail of several.
            return QString(e.detail).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
        }
        // Reached only for an index outside the enum, such as ColumnCount.
        return QString();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_events.size())
            return QVariant();
        const HistoryEvent &e = m_events.at(index.row());
        // The whole text of a column that may be cut short.
        if (role == Qt::ToolTipRole && index.column() == Detail)
            return e.detail;
        if (role == Qt::ToolTipRole && index.column() == Patient)
            return patientDisplayName(e.patientKey);
        if (role != Qt::DisplayRole)
            return QVariant();
        return shownText(e, index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // A section past the end of Columns gets no title instead of an out-of-range at().
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < historytext::Columns.size())
            return historytext::Columns.at(section);
        return QVariant();
    }

private:
    QList<HistoryEvent> m_events;
};

namespace {

// Rows a little taller than the text: a long list stays easy to follow.
class RoomyRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Six extra pixels per row; with uniform row heights the view takes this height for every
        // row.
        return QStyledItemDelegate::sizeHint(option, index) + QSize(0, 6);
    }
};

} // namespace

// The history is read before any widget is built, because the staff list and the column widths are
// taken from m_events.
HistoryWindow::HistoryWindow(AppContext &ctx, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(historytext::WindowCaption);
    setSizeGripEnabled(true);

    QString readError;
    {
        BusyGuard busy(ctx.busy);
        m_readable = ctx.store->readHistory(&m_events, &readError);
        // The count of unreadable lines is only asked for after a successful read.
        m_unreadableLines = m_readable ? ctx.store->unreadableHistoryLines() : 0;
        if (!m_readable)
            m_events.clear();
        // Worked out once here and then handed to every filter pass and to the export.
        m_patients = historyPatients(ctx, m_events);
    }

    const QDate today = ctx.clock->now().date();
    // The default range is today and the 29 days before it, thirty calendar days counting both
    // ends.
    m_from = new QDateEdit(today.addDays(-29), this);
    m_from->setObjectName(QStringLiteral("dateFrom"));
    m_to = new QDateEdit(today, this);
    m_to->setObjectName(QStringLiteral("dateTo"));
    for (QDateEdit *d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    }
    m_patient = new QLineEdit(this);
    m_patient->setObjectName(QStringLiteral("txtPatient"));
    m_patient->setPlaceholderText(historytext::PatientPlaceholder);
    m_patient->setToolTip(historytext::PatientTip);
    m_patient->setClearButtonEnabled(true);
    // Wide enough for the whole placeholder plus 40 pixels of room for the clear button and frame.
    m_patient->setMinimumWidth(fontMetrics().horizontalAdvance(historytext::PatientPlaceholder) + 40);
    m_staff = new QComboBox(this);
    m_staff->setObjectName(QStringLiteral("cmbStaff"));
    // The all-staff entry carries an empty string as its data, and applyFilter passes that data on
    // as filter.loginId.
    m_staff->addItem(historytext::AllStaff, QString());
    for (const auto &staff : staffInHistory(m_events))
        m_staff->addItem(QStringLiteral("%1（%2）").arg(staff.second, staff.first), staff.first);
    m_staff->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    // The buddy makes the label's mnemonic move focus to its field.
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto *filters = new QHBoxLayout;
    filters->addWidget(label(historytext::FromLabel, m_from));
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(historytext::RangeDash, this));
    filters->addWidget(m_to);
    filters->addSpacing(16);
    filters->addWidget(label(historytext::PatientLabel, m_patient));
    filters->addWidget(m_patient, 1);
    filters->addSpacing(16);
    filters->addWidget(label(historytext::StaffLabel, m_staff));
    filters->addWidget(m_staff);

    m_model = new HistoryTableModel(this);
    m_table = new QTreeView(this);
    m_table->setObjectName(QStringLiteral("tblHistory"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new RoomyRowDelegate(m_table));
    m_table->setRootIsDecorated(false);
    m_table->setUniformRowHeights(true);
    m_table->setAlternatingRowColors(true);
    m_table->setItemsExpandable(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTextElideMode(Qt::ElideRight);
    QHeaderView *header = m_table->header();
    header->setStretchLastSection(true);
    header->setSectionsMovable(false);
    // Runs once, after the events are loaded; later filtering never resizes the columns.
    fitColumnsToContent();

    m_export = new QPushButton(historytext::ExportButton, this);
    m_export->setObjectName(QStringLiteral("cmdExport"));
    m_export->setToolTip(historytext::ExportTip);
    m_export->setAutoDefault(false);
    auto *close = new QPushButton(historytext::CloseButton, this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setToolTip(historytext::CloseTip);
    // Enter in the patient box only confirms the typing: no button is the
    // default, or the window would close under the nurse's hands.
    close->setAutoDefault(false);
    // statusRow also creates m_status through the pointer passed in; applyFilter below needs it to
    // exist.
    QHBoxLayout *buttons = statusRow(this, &m_status, {m_export, close});

    auto *v = new QVBoxLayout(this);
    v->addLayout(filters);
    v->addWidget(m_table, 1);
    v->addLayout(buttons);

    // Each date, keystroke or staff change filters the whole history again at once, with no delay.
    connect(m_from, &QDateEdit::dateChanged, this, &HistoryWindow::applyFilter);
    connect(m_to, &QDateEdit::dateChanged, this, &HistoryWindow::applyFilter);
    connect(m_patient, &QLineEdit::textChanged, this, &HistoryWindow::applyFilter);
    connect(m_staff, &QComboBox::currentIndexChanged, this, &HistoryWindow::applyFilter);
    connect(m_export, &QPushButton::clicked, this, &HistoryWindow::exportShown);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    resize(1180, 640);
    m_patient->setFocus(); // what a nurse looks for most
    // The first fill of the table, which also sets the export button and the status text.
    applyFilter();
    // Comes after applyFilter so the read error replaces the count applyFilter wrote; carriage
    // returns become line breaks for the label.
    if (!m_readable) {
        m_status->setText(historytext::ReadFailed.arg(readError).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        for (QWidget *w : std::initializer_list<QWidget *> {m_from, m_to, m_patient, m_staff, m_export})
            w->setEnabled(false);
    }
}

void HistoryWindow::fitColumnsToContent()
{
    // Each column as wide as the widest of its values in the whole history,
    // not only the rows shown: typing in the patient box must not make the
    // columns jump. The detail takes the rest of the window and is cut
    // short there (its tooltip holds it all).
    const QFontMetrics fm(m_table->font());
    const int pad = 24;
    // Upper limit for any column, padding included: the width of twenty copies of one fixed
    // character.
    const int widest = fm.horizontalAdvance(QString(20, QChar(0x3042)));
    QHeaderView *header = m_table->header();
    for (int column = 0; column < ColumnCount; ++column) {
        // Each column starts at least as wide as its header title, measured in the header's font.
        int width = QFontMetrics(header->font()).horizontalAdvance(historytext::Columns.at(column));
        // Each distinct text is measured only once, since many rows repeat the same staff, room or
        // kind.
        QSet<QString> seen;
        for (const HistoryEvent &e : std::as_const(m_events)) {
            // Detail is never measured, so it gets only its title width here and
            // stretchLastSection gives it the rest.
            if (column == Detail)
                break;
            const QString text = HistoryTableModel::shownText(e, column);
            if (!seen.contains(text)) {
                seen.insert(text);
                width = std::max(width, fm.horizontalAdvance(text));
            }
        }
        // For example, a widest value of 150 pixels gives 174, unless that is over the cap.
        header->resizeSection(column, std::min(width + pad, widest));
    }
}

const QList<HistoryEvent> &HistoryWindow::shownEvents() const
{
    return m_model->events();
}

QString HistoryWindow::statusText() const
{
    return m_status->text();
}

void HistoryWindow::applyFilter()
{
    HistoryFilter filter;
    filter.from = m_from->date();
    filter.to = m_to->date();
    filter.patient = m_patient->text();
    filter.loginId = m_staff->currentData().toString();
    filter.patients = m_patients;
    m_model->setEvents(filterHistory(m_events, filter));
    // Export needs the account's authority, a readable history and at least one row shown; the
    // tooltip tells a user without authority why.
    const bool mayExport = mayExportHistory(m_ctx.currentAccount.authority);
    m_export->setEnabled(mayExport && m_readable && !shownEvents().isEmpty());
    m_export->setToolTip(mayExport ? historytext::ExportTip : historytext::ExportNeedsFullAuthorityTip);
    m_status->setText(
        historyStatus(int(shownEvents().size()), int(m_events.size()), filter.from > filter.to, m_unreadableLines));
}

void HistoryWindow::exportShown()
{
    // Authority is checked again because exportShown is public and can be called while the button
    // is disabled.
    if (!mayExportHistory(m_ctx.currentAccount.authority))
        return;
    const QString suggested = QDir::home().filePath(
        historytext::ExportFileName.arg(m_ctx.clock->now().date().toString(QStringLiteral("yyyyMMdd"))));
    const QString path = askSaveFileName(this, QStringLiteral("dlgExport"), historytext::ExportDialogTitle,
                                         historytext::ExportFilter, historytext::ExportSuffix, suggested);
    // An empty path means the user cancelled the save dialog.
    if (path.isEmpty())
        return;
    QString error;
    bool written = false;
    {
        BusyGuard busy(m_ctx.busy);
        // Writes the filtered rows in table order, not the whole history; m_patients supplies the
        // patient names.
        written = exportHistoryCsv(path, shownEvents(), &error, m_patients);
    }
    if (written) {
        m_status->setText(historytext::Exported.arg(shownEvents().size()).arg(QDir::toNativeSeparators(path)));
        return;
    }
    // The failure text goes to the status line with carriage returns turned into line breaks, and
    // unchanged to the error box.
    const QString text = historytext::ExportFailed.arg(error);
    m_status->setText(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    m_ctx.prompter->errorMsg(text);
}

void openHistoryWindow(AppContext &ctx, QWidget *parent)
{
    // Built on the stack, so each opening reads the history afresh and everything is freed when
    // exec returns.
    HistoryWindow w(ctx, parent);
    w.exec();
}

} // namespace velto
