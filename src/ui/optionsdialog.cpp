/*
 * Edits the ward's options on four tabs: backup, splash, display and statistics. The controls
 * mirror an OptionsForm held in m_form. User clicks write into m_form, and showForm copies m_form
 * back into the controls. The form is loaded by optionsActivate on the first show, not in the
 * constructor. Until then OK and Apply stay disabled, and afterwards they are enabled only when
 * the form's canApply is set. OK and Apply both go through apply, which calls optionsApply, and OK
 * closes only if that succeeds.
 */
#include "optionsdialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "board/wardstatistics.h"
#include "core/appcontext.h"

namespace velto {

// Builds the widgets only; the values arrive in activate on the first show.
OptionsDialog::OptionsDialog(AppContext &ctx, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmOptionDlg"));
    setWindowTitle(optionstext::caption);

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SSTab1"));

    // Each page is created without a parent; addTab gives it to the tab widget.
    auto *backupPage = new QWidget;
    auto *frame1 = new QGroupBox(optionstext::frameBackup, backupPage);
    frame1->setObjectName(QStringLiteral("Frame1"));
    m_autoBackup = new QCheckBox(optionstext::chkBackOn, frame1);
    m_autoBackup->setObjectName(QStringLiteral("chkBackOn"));
    m_noAutoBackup = new QCheckBox(optionstext::chkBackOff, frame1);
    m_noAutoBackup->setObjectName(QStringLiteral("chkBackOff"));
    auto *f1 = new QVBoxLayout(frame1);
    f1->addWidget(m_autoBackup);
    f1->addWidget(m_noAutoBackup);
    auto *note = new QLabel(optionstext::diskNote, backupPage);
    note->setObjectName(QStringLiteral("Label2"));
    auto *b = new QVBoxLayout(backupPage);
    b->addWidget(frame1);
    b->addWidget(note);
    b->addStretch();
    tabs->addTab(backupPage, optionstext::tabBackup);

    auto *splashPage = new QWidget;
    auto *frame2 = new QGroupBox(optionstext::frameSplash, splashPage);
    frame2->setObjectName(QStringLiteral("Frame2"));
    m_skipSplash = new QCheckBox(optionstext::chkSkipSplash, frame2);
    m_skipSplash->setObjectName(QStringLiteral("chkMidashi"));
    auto *f2 = new QVBoxLayout(frame2);
    f2->addWidget(m_skipSplash);
    auto *m = new QVBoxLayout(splashPage);
    m->addWidget(frame2);
    m->addStretch();
    tabs->addTab(splashPage, optionstext::tabSplash);

    auto *displayPage = new QWidget;
    auto *frame3 = new QGroupBox(optionstext::frameDisplay, displayPage);
    frame3->setObjectName(QStringLiteral("Frame3"));
    m_hideNames = new QCheckBox(optionstext::chkHideNames, frame3);
    m_hideNames->setObjectName(QStringLiteral("chkHideNames"));
    auto *hideNote = new QLabel(optionstext::hideNamesNote, frame3);
    hideNote->setWordWrap(true);
    // The minimum width is twenty-six copies of one fixed character so that word wrap keeps lines
    // a readable length; the beds note reuses the same width.
    hideNote->setMinimumWidth(hideNote->fontMetrics().horizontalAdvance(QString(26, QChar(0x3042))));
    auto *f3 = new QVBoxLayout(frame3);
    f3->addWidget(m_hideNames);
    f3->addWidget(hideNote);
    auto *d = new QVBoxLayout(displayPage);
    d->addWidget(frame3);
    d->addStretch();
    tabs->addTab(displayPage, optionstext::tabDisplay);

    auto *statisticsPage = new QWidget;
    auto *frame4 = new QGroupBox(optionstext::frameStatistics, statisticsPage);
    frame4->setObjectName(QStringLiteral("Frame4"));
    m_availableBeds = new QSpinBox(frame4);
    m_availableBeds->setObjectName(QStringLiteral("spnAvailableBeds"));
    // A value of 0 shows the special "auto" text instead of a number.
    m_availableBeds->setRange(0, MaxAvailableBeds);
    m_availableBeds->setSpecialValueText(optionstext::availableBedsAuto);
    m_availableBeds->setSuffix(optionstext::availableBedsUnit);
    auto *bedsLabel = new QLabel(optionstext::labelAvailableBeds, frame4);
    bedsLabel->setBuddy(m_availableBeds);
    auto *bedsNote = new QLabel(
        optionstext::availableBedsNote + optionstext::availableBedsAutoNow.arg(wardNow(ctx).numberedBeds), frame4);
    bedsNote->setObjectName(QStringLiteral("lblAvailableBedsNote"));
    bedsNote->setWordWrap(true);
    bedsNote->setMinimumWidth(hideNote->minimumWidth());
    auto *bedsRow = new QHBoxLayout;
    bedsRow->addWidget(bedsLabel);
    bedsRow->addWidget(m_availableBeds);
    bedsRow->addStretch();
    auto *f4 = new QVBoxLayout(frame4);
    f4->addLayout(bedsRow);
    f4->addWidget(bedsNote);
    auto *st = new QVBoxLayout(statisticsPage);
    st->addWidget(frame4);
    st->addStretch();
    tabs->addTab(statisticsPage, optionstext::tabStatistics);

    m_ok = new QPushButton(optionstext::buttonOk, this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(optionstext::buttonCancel, this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    m_apply = new QPushButton(optionstext::buttonApply, this);
    m_apply->setObjectName(QStringLiteral("cmdApply"));
    m_apply->setAutoDefault(false);

    auto *v = new QVBoxLayout(this);
    v->addWidget(tabs);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(m_apply);
    v->addLayout(buttons);

    // clicked, not toggled: only the user's click moves the partner box.
    connect(m_autoBackup, &QCheckBox::clicked, this, [this](bool checked) {
        m_form.clickBackOn(checked);
        showForm(m_form);
    });
    connect(m_noAutoBackup, &QCheckBox::clicked, this, [this](bool checked) {
        m_form.clickBackOff(checked);
        showForm(m_form);
    });
    // These two boxes affect nothing else, so they only write their field and skip the redraw.
    connect(m_skipSplash, &QCheckBox::clicked, this, [this](bool checked) { m_form.skipSplash = checked; });
    connect(m_hideNames, &QCheckBox::clicked, this, [this](bool checked) { m_form.hideNames = checked; });
    // valueChanged also fires when showForm sets the spin box, but that only writes m_form's own
    // value back into it.
    connect(m_availableBeds, &QSpinBox::valueChanged, this, [this](int beds) { m_form.availableBeds = beds; });
    connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });
    // If apply fails, the dialog stays open with the user's choices intact.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (apply())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Both buttons stay off until activate knows whether the form can be applied.
    m_ok->setEnabled(false);
    m_apply->setEnabled(false);
}

void OptionsDialog::showEvent(QShowEvent *e)
{
    // The base handler runs first, then the form is loaded the first time the dialog becomes
    // visible.
    QDialog::showEvent(e);
    // Once per opening: a message box in front of the dialog must not reset
    // what the user has ticked.
    if (!m_activated) {
        m_activated = true;
        activate();
    }
}

void OptionsDialog::activate()
{
    // Replaces the whole form; this is safe only because it runs before the user can click
    // anything.
    m_form = optionsActivate(m_ctx);
    showForm(m_form);
    m_ok->setEnabled(m_form.canApply);
    m_apply->setEnabled(m_form.canApply);
}

void OptionsDialog::showForm(const OptionsForm &form)
{
    m_autoBackup->setChecked(form.backOn);
    m_noAutoBackup->setChecked(form.backOff);
    m_skipSplash->setChecked(form.skipSplash);
    m_hideNames->setChecked(form.hideNames);
    m_availableBeds->setValue(form.availableBeds);
}

bool OptionsDialog::apply()
{
    // Returns false without saving when the form cannot be applied, so OK then leaves the dialog
    // open.
    if (!m_form.canApply)
        return false;
    return optionsApply(m_ctx, m_form);
}

void runOptions(AppContext &ctx, QWidget *parent)
{
    // A new dialog for each call, so m_activated starts false and the form is loaded fresh every
    // time.
    OptionsDialog w(ctx, parent);
    w.exec();
}

} // namespace velto
