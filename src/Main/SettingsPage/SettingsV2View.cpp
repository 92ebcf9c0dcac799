/*
 * Builds the settings page: a header, two columns of cards and an About card, most controls tied
 * to a Settings key through SettingBinding. The Settings changed signal keeps the appearance
 * swatches and the dictation key in step with other writers. startReload() re-reads the slower
 * values through load(): one function gathers a Refresh, and a second applies it to the microphone
 * picker, the login switch and the recordings size. The language list is loaded separately. The
 * style editor, the rules card's sheets and the acknowledgements all go through one sheet slot, so
 * presenting one closes any other that is open.
 */
#include "Main/SettingsPage/SettingsV2View.h"

#include "App/Base/AppearanceMode.h"
#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "App/Style/QuietButtonStyle.h"
#include "App/Style/Symbols.h"
#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Capture/Audio/AudioInputDevice.h"
#include "Capture/Hotkey/HotkeyMonitor.h"
#include "Data/Recordings/AudioArchive.h"
#include "Main/Page/MainSection.h"
#include "Main/Page/PageContext.h"
#include "Main/SettingsPage/AcknowledgementsView.h"
#include "Main/SettingsPage/AppRulesView.h"
#include "Main/SettingsPage/ByteCountText.h"
#include "Main/SettingsPage/CleanupStyleEditor.h"
#include "Main/SettingsPage/HotkeyRecorder.h"
#include "Main/Widgets/AppIconView.h"
#include "Main/Widgets/AppearanceSwatch.h"
#include "Main/Widgets/PageHeader.h"
#include "Main/Widgets/ScrollColumn.h"
#include "Main/Widgets/SettingBinding.h"
#include "Main/Widgets/SettingsCard.h"
#include "Main/Widgets/SettingsRow.h"
#include "Main/Widgets/SheetOverlay.h"
#include "Main/Widgets/ToggleSwitch.h"
#include "Platform/LoginItem.h"
#include "Transcription/SupportedLanguages.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The gap between the two columns, and between the cards stacked in each column.
constexpr int columnSpacing = 12;

// A fixed width keeps the pickers of a card aligned. StrongFocus lets a box take focus by tab and
// click, but not by the mouse wheel.
QComboBox *picker(int width, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setFixedWidth(width);
    box->setFocusPolicy(Qt::StrongFocus);
    return box;
}

// The binding handle is not kept, unlike the pickers' handles, because a switch's choices never
// need refilling.
ToggleSwitch *boundSwitch(Settings &settings, const char *key, QWidget *parent)
{
    auto *toggle = new ToggleSwitch(parent);
    SettingBinding::bind(toggle, settings, key);
    return toggle;
}

QPushButton *quietButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    QuietButtonStyle::apply(button);
    return button;
}

/// The small control size: the quiet look in the caption size.
QPushButton *smallButton(const QString &text, QWidget *parent)
{
    QPushButton *button = quietButton(text, parent);
    button->setFont(Typography::font(TextStyle::caption, QFont::Medium));
    return button;
}

/// What one refresh reads off the GUI thread.
struct Refresh
{
    QList<QPair<QString, QString>> microphones; // uid, name
    bool launchAtLogin = false;
    // The total size of the recordings archive, shown as text by the callback of startReload().
    qint64 recordingsBytes = 0;
};

} // namespace

// m_hotkey and m_styleOptions are set in the initialiser list because buildAudioCard(), called
// below, hands the first to the recorder and fills the style picker from the second.
SettingsV2View::SettingsV2View(PageContext &context, QWidget *parent)
    : Page(MainSection::settings, context, parent)
    , m_hotkey(Hotkey::current(context.settings))
    , m_styleOptions(CleanupStyle::builtIns() + CleanupStyle::customs())
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new ScrollColumn(contentMargins(), sectionSpacing, this);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    outer->addWidget(scroll);

    QWidget *body = scroll->body();
    body->setObjectName(QStringLiteral("settingsBody"));
    QVBoxLayout *layout = scroll->column();
    layout->addWidget(new PageHeader(MainSections::title(section()),
                                     QStringLiteral("Customise your experience and make Quillet yours."), body));

    // Each column gets a stretch of 1, so the two share the width equally. The trailing stretch in
    // each keeps its cards at the top when the other column is taller.
    auto *columns = new QHBoxLayout;
    columns->setSpacing(columnSpacing);
    auto *left = new QVBoxLayout;
    left->setSpacing(columnSpacing);
    left->addWidget(buildGeneralCard());
    left->addWidget(buildPrivacyCard());
    left->addWidget(buildAppearanceCard());
    left->addStretch(1);
    auto *right = new QVBoxLayout;
    right->setSpacing(columnSpacing);
    right->addWidget(buildAudioCard());
    right->addWidget(buildRulesCard());
    right->addStretch(1);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    layout->addLayout(columns);
    layout->addWidget(buildAboutCard());
    layout->addStretch(1);

    // Another writer of these keys (the tray menu) shows here at once.
    connect(&context.settings, &Settings::changed, this, [this](const QString &key) {
        if (key == QLatin1StringView(Settings::appearanceMode))
            refreshSwatches();
        else if (key == QLatin1StringView(Settings::hotkeyBinding))
            m_recorder->setHotkey(m_hotkey = Hotkey::current(this->context().settings));
    });
    // Until the first refresh the pickers offer the current language and "Automatic".
    fillLanguages();
    // Called once here because no palette change has arrived yet. Later changes come through
    // changeEvent().
    followPalette();
}

// setPalette() in followPalette() itself raises another PaletteChange. The equality check there
// returns early on that second call, which stops a loop.
void SettingsV2View::changeEvent(QEvent *event)
{
    Page::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        followPalette();
}

void SettingsV2View::followPalette()
{
    // Hosted in any window that gives only text and canvas colours, the buttons and pickers still
    // follow it between light and dark.
    QPalette palette = this->palette();
    // Only when ButtonText or Button differ from the theme's primary text and field fill are all
    // four roles rewritten. For example, a dark host palette still holding light button colours
    // gets the dark text and dark field colours.
    const bool dark = Theme::isDark(palette);
    const QColor text = Typography::primaryText().resolve(dark);
    const QColor field = Theme::fieldFill(dark);
    if (palette.color(QPalette::ButtonText) == text && palette.color(QPalette::Button) == field)
        return;
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Button, field);
    palette.setColor(QPalette::Base, field);
    palette.setColor(QPalette::Text, text);
    setPalette(palette);
}

QWidget *SettingsV2View::buildGeneralCard()
{
    auto *card = new SettingsCard(QStringLiteral("person.crop.circle"), Theme::chartPurple(), QStringLiteral("General"),
                                  QStringLiteral("Language, launch, and where you land."));
    card->setObjectName(QStringLiteral("generalCard"));
    Settings &settings = context().settings;

    m_languageBox = picker(200, card);
    m_languageBox->setObjectName(QStringLiteral("languagePicker"));
    m_languageBinding = SettingBinding::bind(m_languageBox, settings, Settings::dictationLanguage);
    card->content()->addWidget(new SettingsRow(QStringLiteral("Dictation language"), {}, m_languageBox, card));

    m_loginSwitch = new ToggleSwitch(card);
    m_loginSwitch->setObjectName(QStringLiteral("loginSwitch"));
    // The switch is usable only when the context has a login item. A click passes the switch's new
    // state to changeLogin().
    m_loginSwitch->setEnabled(context().loginItem != nullptr);
    connect(m_loginSwitch, &ToggleSwitch::clicked, this, &SettingsV2View::changeLogin);
    card->content()->addWidget(new SettingsRow(QStringLiteral("Start at login"),
                                               QStringLiteral("Launch Quillet when you log in."), m_loginSwitch, card));

    // The menu-bar item is the system-tray item here, and some desktops show no tray at all.
    m_trayRow = new SettingsRow(QStringLiteral("Show in system tray"), trayCaption(),
                                boundSwitch(settings, Settings::showMenuBar, card), card);
    card->content()->addWidget(m_trayRow);

    auto *pages = picker(170, card);
    pages->setObjectName(QStringLiteral("defaultPagePicker"));
    // Each page shows its title and stores its raw value, which is what the binding writes to the
    // setting.
    for (const MainSection page : MainSections::allCases())
        pages->addItem(MainSections::title(page), MainSections::rawValue(page));
    SettingBinding::bind(pages, settings, Settings::defaultPage);
    card->content()->addWidget(new SettingsRow(QStringLiteral("Default page"), {}, pages, card));
    return card;
}

QWidget *SettingsV2View::buildAudioCard()
{
    auto *card = new SettingsCard(QStringLiteral("mic.fill"), Theme::chartLime(), QStringLiteral("Audio & Dictation"),
                                  QStringLiteral("How you capture and process your speech."));
    card->setObjectName(QStringLiteral("audioCard"));
    Settings &settings = context().settings;

    m_microphoneBox = picker(200, card);
    m_microphoneBox->setObjectName(QStringLiteral("microphonePicker"));
    // "Automatic" exists before the binding is made, so a stored "auto" has an item to match
    // before any device list arrives.
    m_microphoneBox->addItem(QStringLiteral("Automatic"), QStringLiteral("auto"));
    m_microphoneBinding = SettingBinding::bind(m_microphoneBox, settings, Settings::inputDeviceUID);
    card->content()->addWidget(new SettingsRow(QStringLiteral("Microphone"), {}, m_microphoneBox, card));

    // The recorder gets the global key source and the hotkey monitor from the context. A recorded
    // key comes back through onChange into recordHotkey().
    m_recorder = new HotkeyRecorder(m_hotkey, context().globalKeys, context().hotkey, card);
    m_recorder->onChange = [this](const Hotkey &hotkey) { recordHotkey(hotkey); };
    card->content()->addWidget(new SettingsRow(
        QStringLiteral("Dictation key"),
        QStringLiteral("Press to set any key. Hold a single key to talk, or use a combination to start and stop."),
        m_recorder, card));

    card->content()->addWidget(new SettingsRow(QStringLiteral("Clean up text"),
                                               QStringLiteral("Remove filler and fix mechanics before pasting."),
                                               boundSwitch(settings, Settings::cleanupEnabled, card), card));

    auto *styleControl = new QWidget(card);
    auto *styleRow = new QHBoxLayout(styleControl);
    styleRow->setContentsMargins(0, 0, 0, 0);
    styleRow->setSpacing(8);
    m_styleBox = picker(140, styleControl);
    m_styleBox->setObjectName(QStringLiteral("stylePicker"));
    m_styleBox->setAccessibleName(QStringLiteral("Cleanup style"));
    m_styleBinding = SettingBinding::bind(m_styleBox, settings, Settings::cleanupStyle);
    // Filled after binding because refill() belongs to the binding.
    fillStyles();
    styleRow->addWidget(m_styleBox);
    QPushButton *edit = smallButton(QStringLiteral("Edit…"), styleControl);
    edit->setObjectName(QStringLiteral("editStyles"));
    connect(edit, &QPushButton::clicked, this, [this] {
        // When the editor closes, the sheet is dismissed, then the built-in and custom styles are
        // read again and the picker is refilled, so styles added or removed in the editor show at
        // once.
        presentSheet(new CleanupStyleEditor([this] {
            closeSheet();
            m_styleOptions = CleanupStyle::builtIns() + CleanupStyle::customs();
            fillStyles();
        }));
    });
    styleRow->addWidget(edit);
    card->content()->addWidget(new SettingsRow(QStringLiteral("Cleanup style"),
                                               QStringLiteral("Standard keeps your own words. Other styles rewrite, "
                                                              "concise, email, bullets, or your own."),
                                               styleControl, card));

    auto *insertion = picker(170, card);
    insertion->setObjectName(QStringLiteral("insertionPicker"));
    insertion->addItem(QStringLiteral("Paste (fast)"), QStringLiteral("paste"));
    insertion->addItem(QStringLiteral("Type it out"), QStringLiteral("type"));
    SettingBinding::bind(insertion, settings, Settings::insertionMode);
    card->content()->addWidget(new SettingsRow(
        QStringLiteral("Insert text by"),
        QStringLiteral("Paste is fast. Type it out is slower, but works in apps that ignore paste."), insertion, card));

    // Plain switch rows that differ only in their texts and settings key. They are added in this
    // order, after the insertion picker.
    const struct
    {
        const char *label;
        const char *caption;
        const char *key;
    } switches[] = {
        {"Show what cleanup did", "After each paste, a quiet line, for example 3 fillers cut.",
         Settings::showCleanupFeedback},
        {"Voice commands", "Say new paragraph, new line, new bullet, scratch that, or cap that.",
         Settings::voiceCommands},
        {"Start and stop sounds", "A soft chime when recording begins and ends.", Settings::playSounds},
        {"Pause music while dictating", "Whatever is playing pauses, then resumes.", Settings::pauseMediaEnabled},
    };
    for (const auto &row : switches)
        card->content()->addWidget(new SettingsRow(QString::fromUtf8(row.label), QString::fromUtf8(row.caption),
                                                   boundSwitch(settings, row.key, card), card));
    return card;
}

QWidget *SettingsV2View::buildAppearanceCard()
{
    auto *card = new SettingsCard(QStringLiteral("circle.lefthalf.filled"), Theme::chartLime(),
                                  QStringLiteral("Appearance"), QStringLiteral("Make it look the way you like."));
    card->setObjectName(QStringLiteral("appearanceCard"));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    for (const AppearanceMode mode : allAppearanceModes()) {
        auto *swatch = new AppearanceSwatch(mode, false, card);
        // The main view follows the key by itself and redraws at once.
        connect(swatch, &AppearanceSwatch::clicked, this,
                [this, mode] { context().settings.setString(Settings::appearanceMode, rawValue(mode)); });
        m_swatches.append(swatch);
        row->addWidget(swatch);
    }
    row->addStretch(1);
    card->content()->addLayout(row);
    // Called after every swatch exists, so the one whose mode matches the stored value starts out
    // selected.
    refreshSwatches();
    return card;
}

QWidget *SettingsV2View::buildRulesCard()
{
    auto *card =
        new SettingsCard(QStringLiteral("square.grid.2x2.fill"), Theme::chartPurple(), QStringLiteral("Rules per app"),
                         QStringLiteral("Quillet adapts to the app you are dictating into."));
    card->setObjectName(QStringLiteral("rulesCard"));
    AppRulesView::Services services;
    services.store = context().appRules;
    services.catalog = context().appCatalog;
    AppCatalog *catalog = context().appCatalog;
    // The factory captures the catalog pointer itself rather than the page, so each icon view gets
    // the catalog directly.
    services.iconView = [catalog](const std::optional<QString> &bundleId, QWidget *parent) -> QWidget * {
        return new AppIconView(bundleId, catalog, parent);
    };
    // Routes the rules card's sheets through this page's single sheet slot.
    services.presentSheet = [this](QWidget *sheet) { presentSheet(sheet); };
    services.closeSheet = [this] { closeSheet(); };
    m_rules = new AppRulesView(std::move(services), card);
    m_rules->setObjectName(QStringLiteral("appRules"));
    card->content()->addWidget(m_rules);
    return card;
}

QWidget *SettingsV2View::buildAboutCard()
{
    auto *card = new SettingsCard(QStringLiteral("info.circle.fill"), Theme::chartLime(), QStringLiteral("About"),
                                  QStringLiteral("App information."));
    card->setObjectName(QStringLiteral("aboutCard"));
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 2, 0, 2);
    header->setSpacing(10);
    auto *icon = new QLabel(card);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setAccessibleName(QStringLiteral("QuilletIcon"));
    icon->setFixedSize(40, 40);
    // Rendered at the device pixel ratio so the 40-point artwork stays sharp.
    icon->setPixmap(Symbols::artwork(QStringLiteral("QuilletIcon"), 40, devicePixelRatioF()));
    header->addWidget(icon);
    auto *names = new QVBoxLayout;
    names->setSpacing(1);
    auto *name = new QLabel(QStringLiteral("Quillet"), card);
    name->setFont(Typography::font(TextStyle::callout, QFont::DemiBold));
    Typography::setTextColor(name, Typography::primaryText());
    names->addWidget(name);
    auto *motto = new QLabel(QStringLiteral("Capture. Understand. Improve."), card);
    motto->setFont(Typography::font(TextStyle::caption));
    Typography::setTextColor(motto, Typography::secondaryText());
    names->addWidget(motto);
    header->addLayout(names);
    header->addStretch(1);
    card->content()->addLayout(header);

    // The version text comes from a definition given at build time.
    auto *version = new QLabel(QStringLiteral(QUILLET_VERSION), card);
    version->setObjectName(QStringLiteral("version"));
    version->setFont(Typography::font(TextStyle::callout, QFont::Medium));
    Typography::setTextColor(version, Typography::primaryText());
    card->content()->addWidget(new SettingsRow(QStringLiteral("Version"), {}, version, card));
    // Rows given no control (nullptr) show only their label and caption.
    card->content()->addWidget(new SettingsRow(
        QStringLiteral("Updates"), QStringLiteral("Automatic updates arrive with the public release."), nullptr, card));
    card->content()->addWidget(new SettingsRow(
        QStringLiteral("Privacy"),
        QStringLiteral("Speech, cleanup, and storage all happen on this computer. Nothing is sent anywhere."), nullptr,
        card));
    card->content()->addWidget(new SettingsRow(QStringLiteral("Made by"),
                                               QStringLiteral("The Quillet developers. Capture. Understand. Improve."),
                                               nullptr, card));
    QPushButton *view = smallButton(QStringLiteral("View"), card);
    view->setObjectName(QStringLiteral("viewAcknowledgements"));
    connect(view, &QPushButton::clicked, this,
            [this] { presentSheet(new AcknowledgementsView([this] { closeSheet(); }, Acknowledgement::shipped())); });
    card->content()->addWidget(new SettingsRow(QStringLiteral("Acknowledgements"),
                                               QStringLiteral("The open-source components Quillet is built on."), view,
                                               card));
    return card;
}

// With no trayAvailable function at all, a tray is assumed. Only an answer of false gives the
// no-tray text.
QString SettingsV2View::trayCaption() const
{
    if (!context().trayAvailable || context().trayAvailable())
        return QStringLiteral("Hidden, you reopen Quillet by starting it again.");
    return QStringLiteral("This desktop shows no system tray. Quillet opens its window when it starts; start it "
                          "again to bring the window back.");
}

// Each reload rewrites the tray caption, refills the languages from the current list and refreshes
// the rules before the slower values are read.
void SettingsV2View::startReload()
{
    // A tray host can start or stop while Quillet runs.
    m_trayRow->caption()->setText(trayCaption());
    fillLanguages();
    m_rules->refresh();
    m_sizeLoad.invalidate(); // this refresh brings a newer size
    // Copied into locals so the gathering function captures them by value rather than the page;
    // the shared pointer keeps the hardware object alive while it runs.
    std::shared_ptr<AudioHardware> hardware = context().audioHardware;
    LoginItem *login = context().loginItem;
    Settings *settings = &context().settings;
    load(
        m_refresh,
        [hardware, login, settings] {
            Refresh refresh;
            if (hardware) {
                // Only real input devices are listed, as uid and name pairs; "Automatic" is added
                // again by fillMicrophones().
                for (const AudioInputDevice::Choice &choice : AudioInputDevice(*hardware, *settings).realInputDevices())
                    refresh.microphones.append({choice.uid, choice.name});
            }
            // Without a login item the status reads as off.
            refresh.launchAtLogin = login && login->isEnabled();
            refresh.recordingsBytes = AudioArchive::totalBytes();
            return refresh;
        },
        [this](const Refresh &refresh) {
            fillMicrophones(refresh.microphones);
            showLoginStatus(refresh.launchAtLogin);
            m_recordingsSize->setText(ByteCountText::fileSize(refresh.recordingsBytes));
        });

    // Without a language provider the page keeps whatever list it has, or the placeholder built by
    // fillLanguages().
    if (!context().languages)
        return;
    // One list for the page's picker and the rules card's; an empty answer never replaces it.
    load(m_languageLoad, context().languages(), [this](const QList<LanguageOption> &languages) {
        if (languages.isEmpty())
            return;
        m_languages = languages;
        fillLanguages();
        m_rules->setLanguages(languages);
    });
}

// Before any list arrives, one entry for the stored language, with its label from
// SupportedLanguages, lets the picker show the current choice. Once set, the list is no longer
// empty, so later calls keep it until a non-empty loaded list replaces it.
void SettingsV2View::fillLanguages()
{
    if (m_languages.isEmpty()) {
        const QString current = context().settings.stringValue(Settings::dictationLanguage);
        m_languages = {{current, SupportedLanguages::label(current)}};
    }
    m_languageBinding->refill([this](QComboBox &box) {
        box.clear();
        for (const LanguageOption &language : std::as_const(m_languages))
            box.addItem(language.label, language.id);
    });
}

// "Automatic" always comes first; an empty device list leaves it as the only item. Each device
// shows its name and stores its uid.
void SettingsV2View::fillMicrophones(const QList<QPair<QString, QString>> &microphones)
{
    m_microphoneBinding->refill([&microphones](QComboBox &box) {
        box.clear();
        box.addItem(QStringLiteral("Automatic"), QStringLiteral("auto"));
        for (const auto &[uid, name] : microphones)
            box.addItem(name, uid);
    });
}

void SettingsV2View::fillStyles()
{
    m_styleBinding->refill([this](QComboBox &box) {
        box.clear();
        for (const CleanupStyle &style : std::as_const(m_styleOptions))
            box.addItem(style.name, style.id);
    });
}

// Selects the swatch whose raw mode equals the stored string. If the stored value matches no mode,
// none is selected.
void SettingsV2View::refreshSwatches()
{
    const QString stored = context().settings.stringValue(Settings::appearanceMode);
    for (AppearanceSwatch *swatch : std::as_const(m_swatches))
        swatch->setSelected(stored == rawValue(swatch->mode()));
}

// The first status read only sets the switch. A later read equal to what is shown does the same.
// Example: the switch shows on, a fresh read says off, so changeLogin(false) runs and the switch
// and the login item both end at off.
void SettingsV2View::showLoginStatus(bool enabled)
{
    const bool first = !m_loginShown;
    m_loginShown = true;
    if (first || enabled == m_launchAtLogin) {
        m_launchAtLogin = enabled;
        m_loginSwitch->setChecked(enabled);
        return;
    }
    // A status read afresh that differs from the one shown counts as a change of the switch.
    changeLogin(enabled);
}

// The switch is set first, then the login item is asked to follow. On failure, the error is logged
// and the actual state is read back. If it differs from what is shown, the call repeats with that
// state. Example: turning on fails while the item stays off, so changeLogin(false) sets the switch
// back to off.
void SettingsV2View::changeLogin(bool enabled)
{
    m_launchAtLogin = enabled;
    m_loginSwitch->setChecked(enabled);
    LoginItem *login = context().loginItem;
    if (!login || login->setEnabled(enabled))
        return;
    Log::shared().append(QStringLiteral("settings: launch at login change failed, ") + login->lastError());
    const bool actual = login->isEnabled();
    if (actual != m_launchAtLogin)
        changeLogin(actual);
}

// Called by the recorder just before it stops listening. The binding is saved and the monitor
// started here; the recorder's stop() then resumes the monitor it paused.
void SettingsV2View::recordHotkey(const Hotkey &hotkey)
{
    m_hotkey = hotkey;
    m_recorder->setHotkey(hotkey);
    hotkey.save(context().settings);
    // Re-armed at once: the next press of the new key starts a dictation.
    if (context().hotkey)
        context().hotkey->start();
}

// Any open sheet is closed first, so at most one overlay exists at a time.
void SettingsV2View::presentSheet(QWidget *sheet)
{
    closeSheet();
    m_sheet = SheetOverlay::present(sheet, this);
}

// m_sheet is cleared whether or not it was still there, so a sheet that closed on its own leaves
// no stale pointer.
void SettingsV2View::closeSheet()
{
    if (m_sheet)
        m_sheet->dismiss();
    m_sheet.clear();
}

// A sheet that exists but is hidden counts as none; null is returned.
QWidget *SettingsV2View::openSheet() const
{
    return m_sheet && m_sheet->isVisible() ? m_sheet->sheet() : nullptr;
}
