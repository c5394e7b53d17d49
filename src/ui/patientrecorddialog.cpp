/*
 * A patient-record window whose fields sit on pages behind a fixed grid of tab buttons, each page
 * built only when its tab is first chosen. Field widgets are kept in m_fields by object name, and
 * m_values holds the values of fields whose page is not built yet; setFieldValue and fieldValue
 * route through both. Opening reads the record, chooses read-only mode from the read result and
 * fills the fields. Saving collects record(), runs the input check and hands the record to
 * savePatientRecord. When a save's outcome is unknown, the window turns read-only and polls the
 * store until it can reload.
 */
#include "patientrecorddialog.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>
#include <functional>
#include <memory>

#include "core/appcontext.h"
#include "core/busy.h"
#include "helpviewer.h"
#include "record/fieldlimit.h"
#include "record/recordaccess.h"
#include "record/recordfields.h"
#include "record/recordfile.h"
#include "record/recordsave.h"
#include "store/errorlog.h"
#include "store/errorsource.h"
#include "store/picturefile.h"
#include "store/wardstore.h"

namespace velto {

namespace {

// The tab buttons always form 3 rows of 7, 21 in all. A button whose index has no entry in
// recordTabs gets the caption of a default-constructed entry from value().
constexpr int kTabsPerRow = 7;
constexpr int kTabRows = 3;
// Side in pixels of the square shared by the photo label and the photo button; pictures are scaled
// to fit inside it.
constexpr int kPhotoSide = 120;

// The four birth-date controls; leaving any of them makes eventFilter recompute the age.
bool isBirthDateField(const QString &name)
{
    return name == QLatin1String("cmbYmd1") || name == QLatin1String("cmbYmd2") || name == QLatin1String("cmbYmd3")
           || name == QLatin1String("cmbYmd4");
}

// Off turns the input method off and asks for Latin-only, non-predictive input; Hiragana turns it
// back on with no hints. Any other mode leaves the widget as it was.
void setInputMode(QWidget *w, InputMode mode)
{
    if (mode == InputMode::Off) {
        w->setAttribute(Qt::WA_InputMethodEnabled, false);
        w->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
    } else if (mode == InputMode::Hiragana) {
        w->setAttribute(Qt::WA_InputMethodEnabled, true);
        w->setInputMethodHints(Qt::ImhNone);
    }
}

// A field's limit, kept by the window rather than by the box, so that what
// goes past it is known and told; the box itself would drop it silently.
class FieldLimit : public QValidator {
public:
    // Both limit and allowed start at the field's limit; onCut receives allowed whenever input is
    // cut.
    FieldLimit(int fieldLimit, std::function<void(int)> onCut, QObject *parent)
        : QValidator(parent)
        , limit(fieldLimit)
        , allowed(fieldLimit)
        , m_onCut(std::move(onCut))
    { }
    // Input within allowed passes unchanged. Longer input is shortened by keepWithinLimit, which
    // also gives the new cursor position, and the cut is reported. The result is always
    // Acceptable, so the box never refuses a keystroke; it keeps what fits instead.
    State validate(QString &input, int &pos) const override
    {
        if (input.size() <= allowed)
            return Acceptable;
        const LimitedEdit kept = keepWithinLimit(input, pos, allowed);
        input = kept.text;
        pos = kept.cursor;
        if (m_onCut)
            m_onCut(allowed);
        return Acceptable;
    }

    const int limit; // the field's own
    // Never below limit: fitLimitTo only raises it, and keepLimitToStoredText lowers it no further
    // than limit.
    int allowed;     // raised to a longer stored value

private:
    // May be empty; validate checks before calling it.
    std::function<void(int)> m_onCut;
};

// The FieldLimit on e, or nullptr for a null box or one with no validator or another kind;
// validator() hands out a const pointer, hence the const_cast.
FieldLimit *limitOf(const QLineEdit *e)
{
    return e ? dynamic_cast<FieldLimit *>(const_cast<QValidator *>(e->validator())) : nullptr;
}

// A stored value may be longer than the field's limit (older data): the
// load raises the limit to its length so that nothing is cut. Shortening it
// by hand lowers the limit again, never below the field's own.
void keepLimitToStoredText(QLineEdit *e)
{
    // Runs on user edits only, since textEdited is not emitted for setText. Example: limit 20,
    // stored text of 30 gives allowed 30; cutting it to 25 sets allowed to 25; cutting it to 15
    // sets allowed to 20.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &text) {
        FieldLimit *l = limitOf(e);
        if (l && l->allowed > l->limit && text.size() < l->allowed)
            l->allowed = std::max(l->limit, int(text.size()));
    });
}

// Make room for the whole stored value before it is set.
void fitLimitTo(QLineEdit *e, const QString &value)
{
    // Only raises allowed, so validate, which sees the whole text on every later edit, does not
    // cut the stored value at the first keystroke.
    if (FieldLimit *l = limitOf(e); l && value.size() > l->allowed)
        l->allowed = int(value.size());
}

QLabel *caption(const QString &text, QWidget *parent = nullptr)
{
    return new QLabel(text, parent);
}

// Turns "shown|pattern|shown|pattern" into Qt's ";;" filter list. A shown
// text that already ends in "(pattern)" is kept as it is, so the list reads
// "JPEG イメージ(*.jpg)" and not "JPEG イメージ(*.jpg) (*.jpg)".
QString qtFilter(const QString &pairs)
{
    // Example: "A|*.a|B (*.b)|*.b" becomes "A (*.a);;B (*.b)". An odd last part without a pattern
    // is dropped, because the loop needs a pair.
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString shown = parts[i];
        const QString pattern = parts[i + 1];
        if (shown.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')')))
            filters << shown;
        else
            filters << shown + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace

// buildUi must come before loadRecord: loading uses the buttons, the status bar, the photo widgets
// and page 0's fields. For a day other than today, the title names the snapshot folder.
PatientRecordDialog::PatientRecordDialog(AppContext &ctx, RecordHost host, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_host(std::move(host))
{
    setObjectName(QStringLiteral("frmKozinInf"));
    setWindowTitle(m_host.today ? recordtext::WindowCaption
                                : recordtext::WindowCaptionOfDay.arg(m_host.snapshotFolder));
    buildUi();
    loadRecord();
    if (QWidget *w = firstFieldOf(0))
        w->setFocus(Qt::OtherFocusReason);
}

// ---- building -------------------------------------------------------------

QWidget *PatientRecordDialog::makeField(const RecordField &f)
{
    // Each kind gets its own widget, registered in m_fields under its object name with the dialog
    // as its event filter. SaveStamp has no widget and returns nullptr without registering.
    QWidget *w = nullptr;
    switch (f.kind) {
    case FieldKind::Text:
    case FieldKind::PhotoPath: {
        auto *e = new QLineEdit;
        if (f.maxLength > 0) {
            limitField(e, f.maxLength);
            // Wide enough to show its whole limit: full-width characters
            // where Japanese is typed, digits and letters elsewhere.
            const QChar widest = f.inputMode == InputMode::Off ? QLatin1Char('0') : QChar(0x3042);
            // Example: a limit of 80 measures 60 copies of the widest character, since the width
            // is capped at 60, plus 12 pixels.
            e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(std::min(f.maxLength, 60), widest)) + 12);
        }
        if (f.isLine()) {
            // Lines of a long note read as ruled paper: compact, no frame.
            e->setFrame(false);
            e->setFixedHeight(e->fontMetrics().height() + 2);
        }
        setInputMode(e, f.inputMode);
        if (f.kind == FieldKind::PhotoPath)
            e->hide();
        w = e;
        break;
    }
    case FieldKind::EditableList:
    case FieldKind::AgeList: {
        auto *c = new QComboBox;
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert); // typed text is a value, not a new item
        c->addItems(recordListItems(f.control));
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents); // "昭和", "AB型" must show whole
        c->setMinimumContentsLength(3);
        // Start with no item chosen and an empty edit, so an empty value shows blank rather than
        // the first item.
        c->setCurrentIndex(-1);
        c->clearEditText();
        if (f.maxLength > 0)
            limitField(c->lineEdit(), f.maxLength);
        setInputMode(c, f.inputMode);
        setInputMode(c->lineEdit(), f.inputMode);
        // The inner line edit is filtered too, so Enter, Up/Down and focus changes typed inside
        // the list reach eventFilter.
        c->lineEdit()->installEventFilter(this);
        w = c;
        break;
    }
    case FieldKind::FixedList: {
        auto *c = new QComboBox;
        c->addItems(recordListItems(f.control));
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // No selection: fieldValue reports an empty value for index -1.
        c->setCurrentIndex(-1);
        w = c;
        break;
    }
    case FieldKind::SaveStamp:
        return nullptr;
    }
    w->setObjectName(f.objectName());
    w->installEventFilter(this);
    // The object name is the key; a second field with the same name would replace the first in the
    // map.
    m_fields.insert(f.objectName(), w);
    return w;
}

void PatientRecordDialog::limitField(QLineEdit *e, int limit)
{
    // The validator is parented to the box and goes with it. The cut callback sets m_inputCut so
    // that the textEdited handler below, which follows the validation, leaves the cut message
    // standing instead of overwriting it with the characters-left notice.
    e->setValidator(new FieldLimit(
        limit,
        [this](int allowed) {
            m_inputCut = true;
            m_statusBar->showMessage(recordtext::InputCut.arg(allowed));
            m_limitNoticeShown = true;
        },
        e));
    keepLimitToStoredText(e);
    connect(e, &QLineEdit::textEdited, this, [this, e] {
        if (m_inputCut)
            m_inputCut = false; // the cut stays told
        else
            showCharactersLeft(e);
    });
}

// A notice appears only for a limited box that is not read-only, and only when
// charactersLeftNotice returns text. Otherwise only a message this dialog put up is cleared,
// tracked by m_limitNoticeShown, so other status messages stay.
void PatientRecordDialog::showCharactersLeft(QLineEdit *e)
{
    const FieldLimit *l = limitOf(e);
    const QString notice = l && !e->isReadOnly() ? charactersLeftNotice(int(e->text().size()), l->allowed) : QString();
    if (!notice.isEmpty()) {
        m_statusBar->showMessage(notice);
        m_limitNoticeShown = true;
    } else if (m_limitNoticeShown) {
        m_statusBar->clearMessage();
        m_limitNoticeShown = false;
    }
}

// nullptr for a field whose page is not built, or that has no widget.
QWidget *PatientRecordDialog::fieldWidget(const QString &objectName) const
{
    return m_fields.value(objectName);
}

// Lays out the tab rows over the stacked pages, then the buttons and the status bar. Page 0 is
// built here; the window's normal size is then taken from the largest page.
void PatientRecordDialog::buildUi()
{
    auto *tabControl = new QWidget(this);
    tabControl->setObjectName(QStringLiteral("SSTab1"));
    auto *tabLayout = new QVBoxLayout(tabControl);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(0);
    m_rowLayout = new QVBoxLayout;
    m_rowLayout->setSpacing(0);
    tabLayout->addLayout(m_rowLayout);
    m_pages = new QStackedWidget(tabControl);
    m_pages->setObjectName(QStringLiteral("SSTab1_pages"));
    m_pages->setFrameShape(QFrame::StyledPanel);
    tabLayout->addWidget(m_pages, 1);

    m_tabButtons = new QButtonGroup(this);
    m_tabButtons->setExclusive(true);
    const auto &tabs = recordTabs();
    for (int row = 0; row < kTabRows; ++row) {
        auto *rowWidget = new QWidget(tabControl);
        rowWidget->setObjectName(QStringLiteral("SSTab1_row_%1").arg(row));
        auto *h = new QHBoxLayout(rowWidget);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        for (int col = 0; col < kTabsPerRow; ++col) {
            // Button ids equal page indexes: row 1, column 2 is tab 9.
            const int tab = row * kTabsPerRow + col;
            auto *b = new QPushButton(tabs.value(tab).caption, rowWidget);
            b->setObjectName(QStringLiteral("SSTab1_tab_%1").arg(tab));
            b->setCheckable(true);
            b->setAutoDefault(false);
            // TabFocus only: a click on a tab does not take the focus, and switchToTab puts it
            // into the page.
            b->setFocusPolicy(Qt::TabFocus);
            h->addWidget(b, 1);
            m_tabButtons->addButton(b, tab);
        }
        m_tabRows.append(rowWidget);
        m_rowLayout->addWidget(rowWidget);
    }
    // A tab chosen by the mouse or the keyboard takes the user into its page.
    connect(m_tabButtons, &QButtonGroup::idClicked, this, &PatientRecordDialog::switchToTab);
    // The count is added before the modulo so that a step of -1 from page 0 wraps to the last
    // page. With 10 pages: (0 − 1 + 10) % 10 = 9.
    const auto tabKeys = [this](std::initializer_list<QKeySequence> keys, int step) {
        for (const QKeySequence &k : keys)
            connect(new QShortcut(k, this), &QShortcut::activated, this, [this, step] {
                const int count = m_pages->count();
                switchToTab((currentTab() + step + count) % count);
            });
    };
    tabKeys({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, 1);
    tabKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
             QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
            -1);

    // Until the data is read every field holds its initial value.
    m_values = newPatientRecord();
    // Every page starts as an empty scroll area; pageBuilt tells built pages by whether the area
    // holds a widget.
    for (int tab = 0; tab < tabs.size(); ++tab) {
        auto *holder = new QScrollArea;
        holder->setWidgetResizable(true);
        holder->setFrameShape(QFrame::NoFrame);
        holder->setObjectName(QStringLiteral("SSTab1_page_%1").arg(tab));
        m_pages->addWidget(holder);
    }
    // Builds page 0 now, which records its size in m_pageNeed before largestPageSize reads it
    // below.
    selectTab(0);

    auto makeButton = [this](const char *name, const QString &text, const QString &tip) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        return b;
    };
    m_ok = makeButton("Command1", recordtext::OkButton, recordtext::OkTip);
    m_save = makeButton("Command3", recordtext::SaveButton, recordtext::SaveTip);
    m_cancel = makeButton("endCmd", recordtext::CancelButton, recordtext::CancelTip);
    m_print = makeButton("Command2", recordtext::PrintButton, recordtext::PrintTip);
    m_help = makeButton("HelpCmd", recordtext::HelpButton, recordtext::HelpTip);
    // Default button; eventFilter also sends Enter in a field to save.
    m_save->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &PatientRecordDialog::saveAndClose);
    connect(m_save, &QPushButton::clicked, this, &PatientRecordDialog::save);
    connect(m_cancel, &QPushButton::clicked, this, &PatientRecordDialog::cancelAndClose);
    connect(m_print, &QPushButton::clicked, this, [this] {
        // The page prints the age on the day it is printed.
        refreshShownAge();
        emit printRequested();
    });
    connect(m_help, &QPushButton::clicked, this,
            [this] { HelpViewer::showHelp(this, m_ctx.programPath(QStringLiteral("help")), HelpViewer::Index); });

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_ok, m_save, m_cancel, m_print, m_help})
        buttons->addWidget(b);
    buttons->addStretch();

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("sbStatusBar"));
    m_statusBar->setToolTip(recordtext::StatusBarTip);
    m_statusBar->setSizeGripEnabled(false);
    m_statusText = new QLabel(m_statusBar);
    m_statusText->setObjectName(QStringLiteral("sbStatusBarText"));
    m_statusBar->addWidget(m_statusText, 1);

    auto *main = new QVBoxLayout(this);
    main->addWidget(tabControl, 1);
    main->addLayout(buttons);
    main->addWidget(m_statusBar);
    // Normally every page shows whole, its boxes at their full limit and the
    // long notes' 27 lines without scrolling; on a smaller screen the pages
    // scroll.
    m_pageNeed = largestPageSize(m_pageNeed);
    // The pages' minimum is set only long enough for the dialog's size hint to include them, then
    // released so a small window can shrink and let the pages scroll. The result is at least
    // 820×640 and no larger than the screen's free area less 40 pixels of height.
    m_pages->setMinimumSize(m_pageNeed + QSize(4, 4));
    QSize normal = minimumSizeHint().expandedTo(QSize(820, 640));
    m_pages->setMinimumSize(0, 0);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        normal = normal.boundedTo(screen->availableGeometry().size() - QSize(0, 40));
    resize(normal);
}

// Places the widgets makeField made for tab 0; captions come from recordField by key. The layout
// keeps a form grid on the left and the photo column on the right.
QWidget *PatientRecordDialog::buildPersonalTab()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout;
    int row = 0;
    auto addRow = [&](const QString &text, std::initializer_list<QWidget *> widgets) {
        auto *h = new QHBoxLayout;
        for (QWidget *w : widgets)
            h->addWidget(w);
        h->addStretch();
        g->addWidget(caption(text), row, 0);
        g->addLayout(h, row, 1);
        ++row;
    };
    auto f = [this](const char *name) { return fieldWidget(QString::fromLatin1(name)); };
    auto cap = [](const char *key) { return recordField(QString::fromLatin1(key))->caption; };

    // showEditable sets the same red whenever it restyles this box, so the red stays in both
    // modes.
    f("txtID")->setStyleSheet(QStringLiteral("color: red;"));
    addRow(cap("000"), {f("txtID")});
    addRow(cap("001"), {f("txtNameKana"), f("txtNameKana2")});
    addRow(cap("003"), {f("txtNameKanji"), f("txtNameKanji2")});
    addRow(cap("007"), {f("cmbYmd1"), f("cmbYmd2"), f("cmbYmd3"), f("cmbYmd4")});
    addRow(cap("006"), {f("cmbNenrei")});
    addRow(cap("011"), {f("cmbKetueki"), caption(cap("012")), f("cmbRH")});
    addRow(cap("005"), {f("cmbSeibetu")});
    addRow(cap("013"), {f("txtZip1"), caption(cap("014")), f("txtZip2")});
    addRow(cap("015"), {f("cmbZyu1")});
    addRow(cap("016"), {f("cmbZyu2")});
    addRow(QString(), {f("cmbZyu3")});
    addRow(cap("018"), {f("txtTel")});

    auto *emergency = new QGroupBox(recordtext::EmergencyFrame);
    auto *eg = new QGridLayout(emergency);
    eg->addWidget(caption(cap("019")), 0, 0);
    eg->addWidget(f("txtKinkyuTel"), 0, 1);
    eg->addWidget(caption(cap("020")), 1, 0);
    eg->addWidget(f("txtKinkyuYobi"), 1, 1);
    eg->addWidget(caption(cap("021")), 2, 0);
    eg->addWidget(f("txtKinkyuKankei"), 2, 1);
    // The emergency group spans both columns; the stretch row under it keeps the rows packed at
    // the top.
    g->addWidget(emergency, row++, 0, 1, 2);
    g->setRowStretch(row, 1);

    // The photo and its button share one square.
    auto *photo = new QGridLayout;
    m_photo = new QPushButton(recordtext::PhotoButton);
    m_photo->setObjectName(QStringLiteral("Command4"));
    m_photo->setToolTip(recordtext::PhotoTip);
    m_photo->setFixedSize(kPhotoSide, kPhotoSide);
    m_image = new QLabel;
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setFixedSize(kPhotoSide, kPhotoSide);
    m_image->setAlignment(Qt::AlignCenter);
    m_photoChange = new QPushButton(recordtext::PhotoChangeButton);
    m_photoChange->setObjectName(QStringLiteral("Command5"));
    photo->addWidget(m_image, 0, 0);
    photo->addWidget(m_photo, 0, 0);
    photo->addWidget(m_photoChange, 1, 0);
    photo->addWidget(f("txtPathKao"), 2, 0);
    photo->setRowStretch(3, 1);
    connect(m_photo, &QPushButton::clicked, this, &PatientRecordDialog::choosePhoto);
    connect(m_photoChange, &QPushButton::clicked, this, &PatientRecordDialog::choosePhoto);

    auto *h = new QHBoxLayout(page);
    h->addLayout(g, 1);
    h->addLayout(photo);
    return page;
}

// Tab 4 has a fixed layout: the blood-pressure group on top, then rows of caption, box and unit
// suffix.
QWidget *PatientRecordDialog::buildVitalTab()
{
    auto *page = new QWidget;
    auto *frame = new QGroupBox(recordTabs().value(4).frame);
    auto f = [this](const char *name) { return fieldWidget(QString::fromLatin1(name)); };
    auto cap = [](const char *key) { return recordField(QString::fromLatin1(key))->caption; };
    auto suffix = [](const char *key) { return caption(recordField(QString::fromLatin1(key))->suffix); };

    auto *bp = new QGroupBox(recordtext::BloodPressureFrame);
    auto *bg = new QGridLayout(bp);
    bg->addWidget(caption(cap("051")), 0, 0);
    bg->addWidget(f("txtKetuatu1"), 0, 1);
    bg->addWidget(caption(cap("052")), 0, 2);
    bg->addWidget(f("txtKetuatu2"), 0, 3);
    bg->addWidget(caption(cap("224")), 1, 0);
    bg->addWidget(f("txtKetuatu3"), 1, 1);
    bg->addWidget(caption(cap("225")), 1, 2);
    bg->addWidget(f("txtKetuatu4"), 1, 3);
    bg->setColumnStretch(4, 1);

    auto *g = new QGridLayout(frame);
    g->addWidget(bp, 0, 0, 1, 4);
    g->addWidget(caption(cap("053")), 1, 0);
    g->addWidget(f("txtTaion"), 1, 1);
    g->addWidget(suffix("053"), 1, 2);
    g->addWidget(caption(cap("054")), 2, 0);
    g->addWidget(f("txtMyakuhaku"), 2, 1);
    g->addWidget(suffix("054"), 2, 2);
    g->addWidget(f("cmbMyakuHoka"), 2, 3);
    g->addWidget(caption(cap("056")), 3, 0);
    g->addWidget(f("txtSintyou"), 3, 1);
    g->addWidget(suffix("056"), 3, 2);
    g->addWidget(caption(cap("057")), 4, 0);
    g->addWidget(f("txtTaizyu"), 4, 1);
    g->addWidget(suffix("057"), 4, 2);
    g->setColumnStretch(4, 1);
    g->setRowStretch(5, 1);

    auto *v = new QVBoxLayout(page);
    v->addWidget(frame);
    return page;
}

// Walks the fields in table order. Each field that is not a line gets its own caption-and-box row.
// The first line of a note lays out its whole group on one ruled sheet, and later lines of that
// group are skipped through groupsDone.
QWidget *PatientRecordDialog::buildGenericTab(int tab)
{
    auto *page = new QWidget;
    auto *frame = new QGroupBox(recordTabs().value(tab).frame);
    auto *v = new QVBoxLayout(frame);
    QStringList groupsDone;
    for (const RecordField &f : recordFields()) {
        if (f.tab != tab || !f.hasControl())
            continue;
        if (!f.isLine()) {
            auto *h = new QHBoxLayout;
            if (!f.caption.isEmpty())
                h->addWidget(caption(f.caption));
            h->addWidget(fieldWidget(f.objectName()), 1);
            v->addLayout(h);
            continue;
        }
        if (groupsDone.contains(f.control))
            continue;
        groupsDone << f.control;
        const auto lines = recordLineGroup(f.control);
        // The long medication and progress notes stand in two columns.
        const bool twoColumns
            = f.control == QLatin1String("txtNaifukuyaku") || f.control == QLatin1String("txtKeireki");
        const int perColumn = twoColumns ? (lines.size() + 1) / 2 : lines.size();
        // A caption equal to the frame's title is not repeated.
        if (!f.caption.isEmpty() && f.caption != frame->title())
            v->addWidget(caption(f.caption));
        // The 1-pixel gaps between the lines show as the sheet's rules.
        auto *sheet = new QWidget;
        sheet->setAutoFillBackground(true);
        QPalette rules = sheet->palette();
        rules.setColor(QPalette::Window, QColor(0xc8, 0xc8, 0xc8));
        sheet->setPalette(rules);
        auto *g = new QGridLayout(sheet);
        g->setContentsMargins(1, 1, 1, 1);
        g->setSpacing(1);
        for (int i = 0; i < lines.size(); ++i)
            g->addWidget(fieldWidget(lines[i]->objectName()), i % perColumn, i / perColumn);
        v->addWidget(sheet);
    }
    // Tab 7 ends with the disability note under its fields.
    if (tab == 7)
        v->addWidget(caption(recordtext::DisabilityNote));
    v->addStretch();
    auto *outer = new QVBoxLayout(page);
    outer->addWidget(frame);
    return page;
}

QWidget *PatientRecordDialog::buildPage(int tab)
{
    // The page's fields first, parentless as the page itself, so that both
    // measure in the application's font.
    for (const RecordField &f : recordFields())
        if (f.tab == tab && f.hasControl())
            makeField(f);
    // Tabs 0 and 4 have their own layouts; every other tab uses the generic one.
    return tab == 0 ? buildPersonalTab() : tab == 4 ? buildVitalTab() : buildGenericTab(tab);
}

bool PatientRecordDialog::pageBuilt(int tab) const
{
    // An index out of range gives no holder and counts as not built.
    const auto *holder = qobject_cast<QScrollArea *>(m_pages->widget(tab));
    return holder && holder->widget();
}

// Builds a page on first use, links it into the Tab order and fills it with the held values and
// the current mode. Calling it again for a built page does nothing.
void PatientRecordDialog::ensurePageBuilt(int tab)
{
    if (pageBuilt(tab))
        return;
    QWidget *page = buildPage(tab);
    if (tab == 0)
        m_pageNeed = page->minimumSizeHint();
    static_cast<QScrollArea *>(m_pages->widget(tab))->setWidget(page);
    // Tab moves through the page where its tab stands, after the pages
    // before it and before the buttons: built late, it joined the end.
    QVector<QWidget *> stops;
    // The page's own Tab stops, in its focus-chain order; a widget with a focus proxy gives its
    // stop to the proxy.
    for (QWidget *w = page->nextInFocusChain(); page->isAncestorOf(w); w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            stops << w;
    // Chained after the last stop of the nearest earlier built page, so the order follows the tab
    // order whatever order the pages were built in. If the page has no stops, that earlier stop is
    // recorded for it.
    QWidget *previous = nullptr;
    for (int before = tab - 1; before >= 0 && !previous; --before)
        previous = m_lastTabStop.value(before);
    for (QWidget *w : std::as_const(stops)) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
    m_lastTabStop[tab] = previous;
    // The fields take the values held for them, and the window's mode.
    for (const RecordField &f : recordFields()) {
        if (f.tab != tab || !f.hasControl())
            continue;
        // The mode is set only after applyReadOnly has run once; pages built earlier get it from
        // applyReadOnly's own loop.
        if (m_modeApplied)
            showEditable(fieldWidget(f.objectName()), recordFieldEditable(f, m_readOnly));
        setFieldValue(f, m_values.value(f.key));
    }
}

// Measures every page except page 0, whose size is passed in, and caches the result per style and
// font. The field widgets made while measuring are removed from m_fields again, so fieldWidget
// treats those pages as unbuilt; each page is deleted by its unique_ptr at the end of its turn.
QSize PatientRecordDialog::largestPageSize(const QSize &firstPage)
{
    // Every page shows whole at the window's normal size, so the window must
    // know the largest one before any other is built. The pages' sizes depend
    // on the style and font alone: they are measured once per process, by
    // building the pages not shown yet and throwing them away.
    static QHash<QString, QSize> measured;
    const QString look = style()->name() + QLatin1Char('|') + QGuiApplication::font().key();
    auto known = measured.constFind(look);
    if (known == measured.constEnd()) {
        QSize largest;
        for (int tab = 1; tab < recordTabs().size(); ++tab) {
            const std::unique_ptr<QWidget> page(buildPage(tab));
            largest = largest.expandedTo(page->minimumSizeHint());
            for (const RecordField &f : recordFields())
                if (f.tab == tab)
                    m_fields.remove(f.objectName());
        }
        known = measured.insert(look, largest);
    }
    return known->expandedTo(firstPage);
}

// An index out of range is ignored. setChecked does not emit idClicked, so checking the button
// here does not call switchToTab back.
void PatientRecordDialog::selectTab(int tab)
{
    if (tab < 0 || tab >= m_pages->count())
        return;
    ensurePageBuilt(tab);
    m_pages->setCurrentIndex(tab);
    // The rows stay where they stand: a tab is always where it was seen.
    if (QAbstractButton *b = m_tabButtons->button(tab))
        b->setChecked(true);
}

// Unlike setCurrentTab, also moves the focus into the page.
void PatientRecordDialog::switchToTab(int tab)
{
    selectTab(tab);
    if (QWidget *w = firstFieldOf(currentTab()))
        w->setFocus(Qt::OtherFocusReason);
}

// Skips the hidden path box and disabled widgets; fixed lists are disabled when they are not
// editable. A page that is not built has no widgets, so it gives nullptr.
QWidget *PatientRecordDialog::firstFieldOf(int tab) const
{
    // The first field that takes input; on a read-only page the first field,
    // so the keys still work from inside the page.
    QWidget *first = nullptr;
    for (const RecordField &f : recordFields()) {
        if (f.tab != tab || !f.hasControl() || f.kind == FieldKind::PhotoPath)
            continue;
        QWidget *w = fieldWidget(f.objectName());
        if (!w || !w->isEnabled())
            continue;
        const auto *e = qobject_cast<QLineEdit *>(w);
        if (!e || !e->isReadOnly())
            return w;
        if (!first)
            first = w;
    }
    return first;
}

int PatientRecordDialog::currentTab() const
{
    return m_pages->currentIndex();
}
// Shows the page without moving the focus.
void PatientRecordDialog::setCurrentTab(int tab)
{
    selectTab(tab);
}

// ---- values ---------------------------------------------------------------

void PatientRecordDialog::setFieldValue(const RecordField &f, const QString &value)
{
    // Without a widget, the value is held in m_values until the page is built. Boxes and editable
    // lists first make room for the value. Example: a fixed list without "X" gets "X" added as its
    // last item, which is then chosen.
    QWidget *w = fieldWidget(f.objectName());
    if (!w) {
        m_values.setValue(f.key, value);
        return;
    }
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        fitLimitTo(e, value);
        e->setText(value);
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        if (c->isEditable()) {
            fitLimitTo(c->lineEdit(), value);
            c->setEditText(value);
        } else {
            int i = value.isEmpty() ? -1 : c->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
            // Keep an unexpected stored value rather than blank it on the next save.
            if (i < 0 && !value.isEmpty()) {
                c->addItem(value);
                i = c->count() - 1;
            }
            c->setCurrentIndex(i);
        }
    }
}

// A fixed list with nothing chosen gives an empty string; an editable list gives its edit text.
QString PatientRecordDialog::fieldValue(const RecordField &f) const
{
    QWidget *w = fieldWidget(f.objectName());
    if (!w)
        return m_values.value(f.key);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->isEditable() ? c->currentText() : (c->currentIndex() < 0 ? QString() : c->currentText());
    return QString();
}

PatientRecord PatientRecordDialog::record() const
{
    // Fields without a control keep newPatientRecord's values; fields on unbuilt pages take theirs
    // from m_values.
    PatientRecord r = newPatientRecord();
    for (const RecordField &f : recordFields())
        if (f.hasControl())
            r.setValue(f.key, fieldValue(f));
    return r;
}

QString PatientRecordDialog::statusText() const
{
    return m_statusText->text();
}

// ---- opening --------------------------------------------------------------

void PatientRecordDialog::loadRecord()
{
    // Also runs again from the store watch, so it starts from a clear photo path and the add-photo
    // button. The busy guard lasts for the whole load.
    setFieldValue(*recordField(recordkey::PhotoPath), QString());
    setPhotoButtons(false);
    BusyGuard busy(m_ctx.busy);

    // The mode the account's authority and the day allow, decided before anything is read.
    applyReadOnly(recordIsReadOnly(m_ctx.currentAccount.authority, m_host.today, m_host.canSave, true));
    showInitialValues();

    m_oldKey = m_host.bedEntry;
    // A blank bed entry opens a new record with the initial values.
    if (m_oldKey.trimmed().isEmpty())
        return;
    // A snapshot day without a name must not fall back to today's record.
    if (!m_host.today && m_host.snapshotFolder.isEmpty())
        return;
    const RecordRef ref
        = m_host.today ? RecordRef::today(m_oldKey) : RecordRef::inSnapshot(m_host.snapshotFolder, m_oldKey);

    PatientRecord r;
    QList<int> badLines;
    // Also fills badLines and m_loaded. Missing leaves the initial values, as for a new record.
    const RecordReadResult read = readPatientRecord(m_ctx, ref, &r, &badLines, &m_loaded);
    if (read == RecordReadResult::Missing)
        return;
    // The age as of the day shown, before any field is filled.
    refreshAge(&r, shownDay());
    if (read == RecordReadResult::Unreachable || read == RecordReadResult::FromCache) {
        // The server is out of reach: at most what this terminal last read,
        // to look at only, never saved over the store's.
        m_loadFailed = true;
        m_loadFailedText
            = read == RecordReadResult::FromCache ? storetext::RecordFromCache : storetext::RecordUnavailable;
        applyReadOnly(true);
        m_statusText->setText(m_loadFailedText);
        // Unreachable leaves the initial values on screen; FromCache shows the cached values.
        if (read == RecordReadResult::Unreachable)
            return;
        for (const RecordField &f : recordFields())
            if (f.hasControl())
                setFieldValue(f, r.value(f.key));
        return;
    }
    for (const RecordField &f : recordFields())
        if (f.hasControl())
            setFieldValue(f, r.value(f.key));
    // A failed or partial read blocks saving through m_loadFailed and recomputes the mode with
    // false as the last argument. Failed stops here; PartlyRead goes on to the photo.
    if (read == RecordReadResult::Failed || read == RecordReadResult::PartlyRead) {
        // Part of the record is missing on screen: a save would blank it on disk.
        m_loadFailed = true;
        m_loadFailedText = read == RecordReadResult::Failed ? recordtext::LoadFailedReadOnly : badLinesText(badLines);
        applyReadOnly(recordIsReadOnly(m_ctx.currentAccount.authority, m_host.today, m_host.canSave, false));
        m_statusText->setText(m_loadFailedText);
        if (read == RecordReadResult::Failed)
            return;
    } else {
        // A full read shows who saved the record and when.
        m_statusText->setText(
            updaterText(r.value(recordkey::SavedBy), r.value(recordkey::SavedByName), r.value(recordkey::SavedAt)));
    }

    // The photo is read from the store next to the record. If it cannot be read or decoded, an
    // error is logged and the add-photo button shows.
    const QString photo = r.value(recordkey::PhotoPath);
    if (!photo.isEmpty()) {
        QByteArray bytes;
        if (m_ctx.store->readPhoto(ref, photo, &bytes) && showPhoto(photo, bytes)) {
            setPhotoButtons(true);
        } else {
            writeErrorLog(m_ctx, ErrorSource::RecordLoad);
            setPhotoButtons(false);
        }
    }
}

void PatientRecordDialog::applyReadOnly(bool readOnly)
{
    // Also kept for pages built later; only widgets that exist now are changed here.
    m_readOnly = readOnly;
    m_modeApplied = true;
    m_ok->setEnabled(!readOnly);
    m_save->setEnabled(!readOnly);
    for (const RecordField &f : recordFields())
        if (QWidget *w = fieldWidget(f.objectName()))
            showEditable(w, recordFieldEditable(f, readOnly));
}

void PatientRecordDialog::showEditable(QWidget *w, bool editable)
{
    // A value nobody may change stays fully legible: a text box turns
    // read-only on the window's grey, a list keeps its text black.
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        // Boxes stay enabled, so a read-only value can still take the focus and be selected.
        e->setEnabled(true);
        e->setReadOnly(!editable);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, editable ? palette().color(QPalette::Base) : palette().color(QPalette::Window));
        e->setPalette(p);
        if (e->objectName() == QLatin1String("txtID"))
            e->setStyleSheet(editable ? QStringLiteral("color: red;")
                                      : QStringLiteral("color: red; background: palette(window);"
                                                       " border: 1px solid palette(mid);"));
        return;
    }
    // Other widgets are disabled, but their disabled text colours are copied from the active ones
    // so the value stays black.
    w->setEnabled(editable);
    QPalette p = w->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        p.setColor(QPalette::Disabled, role, palette().color(QPalette::Active, role));
    w->setPalette(p);
}

void PatientRecordDialog::showInitialValues()
{
    // Only free-text and editable-list fields get initial values; fixed lists and the path box
    // keep theirs.
    for (const RecordField &f : recordFields()) {
        if (f.kind == FieldKind::Text || f.kind == FieldKind::EditableList || f.kind == FieldKind::AgeList)
            setFieldValue(f, recordInitialValue(f.key));
    }
}

// ---- events ---------------------------------------------------------------

bool PatientRecordDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter is always consumed, even when Save is off, so the dialog's own default-button
        // handling never acts on it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter in a field presses the default button: Save.
            if (m_save->isEnabled())
                save();
            return true;
        }
        // Up and Down with no modifier other than the keypad may move between the lines of a note;
        // elsewhere they go on to the widget.
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
            && moveAmongLines(watched, key->key() == Qt::Key_Down ? 1 : -1))
            return true;
    } else if (event->type() == QEvent::FocusIn) {
        if (auto *e = qobject_cast<QLineEdit *>(watched))
            showCharactersLeft(e);
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving a field ends the cut notice's protection and clears any count notice.
        m_inputCut = false;
        if (m_limitNoticeShown) {
            m_statusBar->clearMessage();
            m_limitNoticeShown = false;
        }
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A list's own popup or a message box taking the focus is no leaving.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason
            && isBirthDateField(watched->objectName()))
            updateAgeFromBirthDate();
    }
    return QDialog::eventFilter(watched, event);
}

// Returns true when the key was used. Fields that are not note lines return false so the key goes
// to the widget.
bool PatientRecordDialog::moveAmongLines(QObject *watched, int step)
{
    const RecordField *f = recordFieldByObjectName(watched->objectName());
    if (!f || !f->isLine())
        return false;
    // The lines of a note are written one under the other: Down and Up go
    // to the next and the previous line as Tab and Shift+Tab do, and on
    // past the note's ends as they do.
    const auto lines = recordLineGroup(f->control);
    const int next = f->index + step;
    if (next < 0 || next >= lines.size())
        return focusNextPrevChild(step > 0);
    auto *from = qobject_cast<QLineEdit *>(watched);
    auto *to = qobject_cast<QLineEdit *>(fieldWidget(lines[next]->objectName()));
    if (!to)
        return false;
    to->setFocus(Qt::OtherFocusReason);
    if (from)
        to->setCursorPosition(std::min(from->cursorPosition(), int(to->text().size())));
    return true;
}

void PatientRecordDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape is the Cancel button, whatever Cancel does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        m_cancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PatientRecordDialog::updateAgeFromBirthDate()
{
    // m_inAgeCheck stops recursion and lets save and writeRecord suppress the check while they
    // move the focus.
    if (m_inAgeCheck)
        return;
    m_inAgeCheck = true;
    const QString age = velto::ageText(m_ctx, record());
    // An empty age text leaves the age field unchanged.
    if (!age.isEmpty())
        setFieldValue(*recordField(recordkey::Age), age);
    m_inAgeCheck = false;
}

QDate PatientRecordDialog::shownDay() const
{
    // Today's date from the clock, or the day snapshotDay takes from the snapshot folder.
    return m_host.today ? m_ctx.clock->now().date() : snapshotDay(m_host.snapshotFolder);
}

void PatientRecordDialog::refreshShownAge()
{
    // Uses ageTextOn with the shown day, whereas updateAgeFromBirthDate asks ageText with the
    // context.
    const QString age = ageTextOn(record(), shownDay());
    if (!age.isEmpty())
        setFieldValue(*recordField(recordkey::Age), age);
}

void PatientRecordDialog::showField(const QString &objectName)
{
    const RecordField *f = recordFieldByObjectName(objectName);
    // A field with a negative tab has no page to switch to; only the focus moves.
    if (f && f->tab >= 0)
        selectTab(f->tab);
    if (QWidget *w = fieldWidget(objectName))
        w->setFocus(Qt::OtherFocusReason);
}

// savePatientRecord with the window's part: status bar, bed, and the field to mend
// when the values were rejected.
int PatientRecordDialog::writeRecord(const PatientRecord &r)
{
    // The callback updates the status bar and emits saved with the key, caption and badges;
    // m_oldKey and m_loaded are passed for savePatientRecord to read and update.
    const SaveResult result = savePatientRecord(
        m_ctx, r, m_host.today, &m_oldKey,
        [this](const SaveResult &s) {
            m_statusBar->clearMessage(); // who saved it now shows
            m_limitNoticeShown = false;
            m_statusText->setText(s.updaterText);
            emit saved(s.key, s.caption, s.badges);
        },
        m_host.keyTakenByOtherBed, m_host.layoutWithKey, &m_loaded);
    if (result.outcome == SaveResult::Saved)
        refreshShownAge(); // as the save stored it
    if (result.outcome == SaveResult::Rejected) {
        // Without this, moving the focus off a birth-date field would recompute the age during the
        // rejection.
        m_inAgeCheck = true; // leaving a birth-date field here is no edit
        showField(result.focusField);
        m_inAgeCheck = false;
    }
    // A save whose outcome is unknown makes the window wait for the store.
    if (result.outcomeUnknown)
        showStoreWhenBack(result.key);
    return result.outcome;
}

void PatientRecordDialog::showStoreWhenBack(const QString &savedKey)
{
    // The key the save may have written; the timer is made once and restarted on each later
    // unknown save.
    m_unknownKey = savedKey;
    applyReadOnly(true); // until the store tells what it holds
    if (!m_storeWatch) {
        m_storeWatch = new QTimer(this);
        m_storeWatch->setInterval(500);
        connect(m_storeWatch, &QTimer::timeout, this, [this] {
            // Each tick, every 500 ms, does nothing until the store answers. The first reachable
            // tick stops the timer and reloads the record.
            if (!m_ctx.store->reachable())
                return;
            m_storeWatch->stop();
            // The save landed when its record is there: the window goes on with it.
            if (!m_unknownKey.isEmpty() && m_ctx.store->hasRecord(RecordRef::today(m_unknownKey)))
                m_host.bedEntry = m_unknownKey;
            else
                m_host.bedEntry = m_oldKey;
            m_unknownKey.clear();
            // The load state is reset, so that loadRecord starts afresh.
            m_loadFailed = false;
            m_loaded = StoredRecord();
            loadRecord();
        });
    }
    m_storeWatch->start();
}

bool PatientRecordDialog::save()
{
    // A record that was not read whole is never saved; the message says why.
    if (m_loadFailed) {
        m_ctx.prompter->errorMsg(m_loadFailedText);
        return false;
    }
    const PatientRecord r = record();
    // The age check must not run on the focus moves of the input check.
    m_inAgeCheck = true;
    const bool passed = checkRecordInputAndTell(m_ctx, r, [this](const QString &name) { showField(name); });
    m_inAgeCheck = false;
    if (!passed)
        return false;
    // True only when the record was saved; a rejection or an unknown outcome gives false.
    return writeRecord(r) == SaveResult::Saved;
}

void PatientRecordDialog::saveAndClose()
{
    // Runs the same checks as save; the dialog closes only on Saved.
    if (m_loadFailed) {
        save(); // explains why nothing is saved
        return;
    }
    const PatientRecord r = record();
    m_inAgeCheck = true;
    const bool passed = checkRecordInputAndTell(m_ctx, r, [this](const QString &name) { showField(name); });
    m_inAgeCheck = false;
    if (!passed)
        return;
    // Unless saved, the window stays open: closing would lose the typing.
    if (writeRecord(r) != SaveResult::Saved)
        return;
    accept();
}

void PatientRecordDialog::cancelAndClose()
{
    // m_oldKey is cleared before the dialog closes.
    m_oldKey.clear();
    reject();
}

// ---- photo ----------------------------------------------------------------

bool PatientRecordDialog::showPhoto(const QString &path, QByteArray bytes)
{
    // The bytes are taken by value because QBuffer needs a non-const array. The file suffix is
    // only a hint and the content decides the format. A picture that cannot be decoded returns
    // false and leaves the label as it was.
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, QFileInfo(path).suffix().toLatin1());
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    m_image->setPixmap(
        QPixmap::fromImage(image.scaled(kPhotoSide, kPhotoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return true;
}

void PatientRecordDialog::setPhotoButtons(bool photoShown)
{
    // Either the add button or the change button shows, never both.
    m_photo->setVisible(!photoShown);
    m_photoChange->setVisible(photoShown);
}

void PatientRecordDialog::choosePhoto()
{
    QFileDialog dialog(this, recordtext::PhotoDialogTitle);
    dialog.setObjectName(QStringLiteral("CommonDialogKao"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(qtFilter(recordtext::PhotoFilter));
    dialog.setDefaultSuffix(recordtext::PhotoDefaultSuffix);
    QString chosen;
    // A cancelled dialog leaves chosen empty; applyPhotoChoice then shows the add button.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        chosen = dialog.selectedFiles().constFirst();
    applyPhotoChoice(chosen);
}

void PatientRecordDialog::applyPhotoChoice(const QString &fileName)
{
    if (fileName.isEmpty()) {
        setPhotoButtons(false);
        return;
    }
    // The chosen path is stored first, before the file is read or checked.
    setFieldValue(*recordField(recordkey::PhotoPath), fileName);
    QByteArray bytes;
    if (readPictureFile(fileName, &bytes) != PictureRead::Read || !showPhoto(fileName, bytes)) {
        m_ctx.prompter->errorMsg(recordtext::BadPicture);
        return;
    }
    setPhotoButtons(true);
    // A shared data folder keeps its own copy, which every account can open.
    QString kept, error;
    // On success the field points at the kept copy; on failure it keeps the chosen path and the
    // error text follows a carriage return in the message.
    if (adoptPhoto(m_ctx, fileName, &kept, &error))
        setFieldValue(*recordField(recordkey::PhotoPath), kept);
    else
        m_ctx.prompter->errorMsg(recordtext::PhotoNotCopied + QLatin1Char('\r') + error);
}

} // namespace velto
