/*
 * Lets the user pick one kept patient record and readmit it into a given bed of the board. run
 * first asks activateKeptList whether the chooser should open at all, then fills the list and
 * shows it modally. OK or a double-click passes the current key to readmitKeptRecord, whose result
 * decides whether the window closes and what run returns; runReadmit wraps the chooser in
 * openReadmission.
 */
#include "readmissiondialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "board/dischargereadmission.h"
#include "core/appcontext.h"
#include "namelistview.h"

namespace velto {

ReadmissionDialog::ReadmissionDialog(AppContext &ctx, BoardModel &model, int bed, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_model(model)
    , m_bed(bed)
{
    setObjectName(QStringLiteral("frmSai"));
    setWindowTitle(readmissiontext::readmitCaption);

    auto *label = new QLabel(readmissiontext::readmitLabel, this);
    label->setObjectName(QStringLiteral("Label2"));
    m_keys = new QStringListModel(this);
    m_list = newNameListView(m_keys, this);
    m_list->setObjectName(QStringLiteral("File1"));
    m_list->setToolTip(readmissiontext::readmitListTip);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ok = new QPushButton(readmissiontext::readmitOk, this);
    m_ok->setObjectName(QStringLiteral("Command1"));
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(readmissiontext::readmitCancel, this);
    cancel->setObjectName(QStringLiteral("Command2"));
    cancel->setToolTip(readmissiontext::readmitCancelTip);
    cancel->setAutoDefault(false);

    auto *v = new QVBoxLayout(this);
    v->addWidget(label);
    v->addWidget(m_list);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    v->addLayout(buttons);

    // The permission is read once here, so the button does not follow later changes.
    m_ok->setEnabled(canReadmit(ctx));
    connect(m_ok, &QPushButton::clicked, this, &ReadmissionDialog::click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click does not go through the OK button, so the permission is checked again before
    // readmitting.
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!canReadmit(m_ctx))
            return;
        m_list->setCurrentIndex(index);
        click();
    });
}

void ReadmissionDialog::fill()
{
    BusyGuard busy(m_ctx.busy);
    m_keys->setStringList(keptRecords(m_ctx));
    // Preselecting the first row lets OK work without a click; an empty list leaves no current
    // index.
    if (m_keys->rowCount() > 0)
        m_list->setCurrentIndex(m_keys->index(0));
}

bool ReadmissionDialog::run()
{
    const KeptListing listing = activateKeptList(m_ctx);
    // When the listing says to close, the window is never shown and nothing counts as readmitted.
    if (listing.close)
        return false;
    fill();
    exec();
    // False unless a click's result reported a readmission; the last click's result wins.
    return m_readmitted;
}

void ReadmissionDialog::click()
{
    const QModelIndex current = m_list->currentIndex();
    // With no current row an empty key is passed, and readmitKeptRecord decides the outcome.
    const ReadmitResult r
        = readmitKeptRecord(m_ctx, m_model, m_bed, current.isValid() ? current.data().toString() : QString());
    m_readmitted = r.readmitted;
    // Otherwise the chooser stays open for another pick.
    if (r.closeChooser)
        accept();
}

bool runReadmit(AppContext &ctx, BoardModel &model, int bed, QWidget *parent)
{
    // The chooser is built only if openReadmission invokes this callback, and the callback returns
    // the chooser's run result.
    return openReadmission(ctx, model, bed, [&] {
        ReadmissionDialog chooser(ctx, model, bed, parent);
        return chooser.run();
    });
}

} // namespace velto
