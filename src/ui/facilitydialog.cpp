/*
 * The facility form. It has one line edit per facilityFields entry, filled from the facility file
 * and read back into a FacilityInfo through each field's member pointer. OK passes the typed info
 * to facilityOk, shows the info as it comes back and asks m_exit whether the dialog may close.
 * m_exit, built locked on the first start, also decides whether Cancel, Escape and the close box
 * work. runFacilityForm reports whether the form saved; runFirstStartFacilityForm reports whether
 * the program goes on.
 */
#include "facilitydialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include "core/appcontext.h"

namespace velto {

namespace {

// Gives each label an object name, and the caption search below compares label texts.
QLabel *label(const QString &text, const char *name, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

FacilityDialog::FacilityDialog(AppContext &ctx, bool cancelDisabled, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_exit(cancelDisabled, facilityCanSave(ctx))
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(facilitytext::caption);

    QLineEdit *previous = nullptr;
    // Boxes are kept in m_boxes under their object names. The layout, showInfo and typedInfo all
    // look them up by boxName, and the tab order follows facilityFields.
    for (const FacilityField &f : facilityFields()) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(f.boxName));
        box->setMaxLength(f.maxLength);
        box->setAttribute(Qt::WA_InputMethodEnabled, f.inputMethodOn);
        // A field with the input method off also asks for Latin input without prediction.
        if (!f.inputMethodOn)
            box->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
        m_boxes.insert(box->objectName(), box);
        if (previous)
            setTabOrder(previous, box);
        previous = box;
    }

    m_ok = new QPushButton(facilitytext::buttonOk, this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(facilitytext::buttonCancel, this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setAutoDefault(false);
    // Tab runs from the last box to OK, then to Cancel.
    setTabOrder(previous, m_ok);
    setTabOrder(m_ok, m_cancel);

    // A name not in m_boxes gives null, so each name used in the layout must match a field's
    // boxName.
    auto box = [this](const char *name) { return m_boxes.value(QString::fromLatin1(name)); };
    auto *outer = new QVBoxLayout(this);
    if (cancelDisabled) {
        // The first start: why the form stands between the login and the board.
        auto *note = label(facilitytext::firstStartNote, "lblFirstStart", this);
        note->setWordWrap(true);
        outer->addWidget(note);
    }
    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    grid->addWidget(label(facilitytext::labelHospital, "Label1", this), 0, 0);
    grid->addWidget(box("txtShisetu"), 0, 1, 1, 3);
    grid->addWidget(label(facilitytext::labelDepartment, "Label2", this), 1, 0);
    grid->addWidget(box("txtKaName"), 1, 1, 1, 3);
    grid->addWidget(label(facilitytext::labelZip, "Label3", this), 2, 0);
    grid->addWidget(box("txtZip1"), 2, 1);
    grid->addWidget(label(facilitytext::labelZipDash, "Label4", this), 2, 2);
    grid->addWidget(box("txtZip2"), 2, 3);
    grid->addWidget(label(facilitytext::labelAddress, "Label5", this), 3, 0);
    // The address takes two boxes on rows 3 and 4; only the first has a caption.
    grid->addWidget(box("txtZip3"), 3, 1, 1, 3);
    grid->addWidget(box("txtZip4"), 4, 1, 1, 3);
    grid->addWidget(label(facilitytext::labelTel, "Label6", this), 5, 0);
    grid->addWidget(box("txtTel"), 5, 1, 1, 3);
    grid->addWidget(label(facilitytext::labelFax, "Label7", this), 6, 0);
    grid->addWidget(box("txtFax"), 6, 1, 1, 3);
    grid->addWidget(label(facilitytext::labelMail, "Label8", this), 7, 0);
    grid->addWidget(box("txtMail"), 7, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 8, 0, 1, 4);

    m_ok->setEnabled(facilityCanSave(ctx));
    m_cancel->setEnabled(!m_exit.locked());
    if (m_exit.locked())
        setWindowFlag(Qt::WindowCloseButtonHint, false);

    connect(m_ok, &QPushButton::clicked, this, &FacilityDialog::checkAndSave);
    connect(m_cancel, &QPushButton::clicked, this, &FacilityDialog::reject);

    // For each required field, the label whose text equals the field's caption gets requiredMark
    // appended. If several labels match, the last one found is marked.
    for (const FacilityField &f : facilityFields()) {
        if (!facilityFieldRequired(f))
            continue;
        QLabel *caption = nullptr;
        for (QLabel *l : findChildren<QLabel *>())
            if (l->text() == facilityFieldCaption(f))
                caption = l;
        if (caption)
            caption->setText(caption->text() + facilitytext::requiredMark);
    }

    loadFromFile();
}

void FacilityDialog::loadFromFile()
{
    BusyGuard busy(m_ctx.busy);
    FacilityInfo info;
    // m_loaded keeps what was loaded, and facilityOk takes it again when the form is saved.
    loadFacilityInfo(m_ctx, &info, &m_loaded); // reports a bad file itself; the form opens all the same
    showInfo(info);
}

void FacilityDialog::showInfo(const FacilityInfo &info)
{
    for (const FacilityField &f : facilityFields())
        m_boxes.value(QString::fromLatin1(f.boxName))->setText(info.*f.member);
}

FacilityInfo FacilityDialog::typedInfo() const
{
    FacilityInfo info;
    for (const FacilityField &f : facilityFields())
        info.*f.member = m_boxes.value(QString::fromLatin1(f.boxName))->text();
    return info;
}

void FacilityDialog::checkAndSave()
{
    FacilityInfo info = typedInfo();
    // facilityOk may change both info and m_loaded, so the boxes are refilled from info
    // afterwards.
    const FacilityOkResult r = facilityOk(m_ctx, &info, &m_loaded);
    showInfo(info); // an address typed only in the second line has moved up, or another terminal's
    // okPressed may unlock the exit, so the state is taken before the call. If it has gone from
    // locked to unlocked, Cancel and the close box come back.
    const bool wasLocked = m_exit.locked();
    if (m_exit.okPressed(r)) {
        accept();
        return;
    }
    if (wasLocked && !m_exit.locked()) {
        m_cancel->setEnabled(true);
        // The widget's own flag change would hide the dialog and end its
        // exec(); the shown window takes the close box directly.
        if (QWindow *window = windowHandle(); window && isVisible())
            window->setFlags(window->flags() | Qt::WindowCloseButtonHint);
        else
            setWindowFlag(Qt::WindowCloseButtonHint, true);
    }
    // r.focus names a box; a name not found gives null, and the focus stays where it is.
    if (QLineEdit *focus = m_boxes.value(r.focus))
        focus->setFocus();
}

void FacilityDialog::reject()
{
    // Escape, the close box and Cancel all come here. When cancelPressed says no, the dialog stays
    // open.
    if (m_exit.cancelPressed())
        QDialog::reject();
}

bool runFacilityForm(AppContext &ctx, QWidget *parent, bool cancelDisabled)
{
    FacilityDialog w(ctx, cancelDisabled, parent);
    w.exec();
    return w.saved();
}

bool runFirstStartFacilityForm(AppContext &ctx, QWidget *parent)
{
    FacilityDialog w(ctx, true, parent);
    w.exec();
    // On the first start the answer is whether the program goes on, not whether anything was
    // saved.
    return !w.endsProgram();
}

} // namespace velto
