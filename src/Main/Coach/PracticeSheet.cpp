/*
 * A fixed-size dialog that takes the user through one drill. It owns a PracticeController and
 * redraws its whole scrolling column from the controller's phase and attempts whenever the
 * controller reports a change. Buttons in the column call the controller directly (start, stop,
 * clear error, reset), the controller signals back, and scheduleRebuild defers the redraw to the
 * event loop. Only the listening label is updated in place, from elapsedChanged, through
 * m_listening, which every rebuild and done clear. Every way of closing goes through done, which
 * drops the controller first.
 */
#include "Main/Coach/PracticeSheet.h"

#include "App/Style/LimeButtonStyle.h"
#include "App/Style/QuietButtonStyle.h"
#include "App/Style/Symbols.h"
#include "Main/Coach/CoachStyle.h"
#include "Main/Coach/CoachTexts.h"
#include "Main/Widgets/RoundedPanel.h"
#include "Main/Widgets/SymbolLabel.h"
#include "Transcription/TranscriptionEngine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QPushButton *button(const QString &objectName, const QString &text, bool primary, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    // Push buttons inside a QDialog are auto-default, so Enter would press whichever one has
    // focus; with this off and no default button set, Enter presses none of them.
    b->setAutoDefault(false);
    if (primary)
        LimeButtonStyle::apply(b);
    else
        QuietButtonStyle::apply(b);
    return b;
}

/// A filled box; its layout sets the inner margin.
RoundedPanel *box(const DynamicColor &fill, qreal opacity, qreal radius, QWidget *parent)
{
    auto *b = new RoundedPanel(parent);
    b->setFill(fill, opacity);
    b->setRadius(radius);
    return b;
}

} // namespace

PracticeSheet::PracticeSheet(const PracticeExercise &exercise,
                             const std::function<PracticeController::Services()> &services, QWidget *parent)
    : QDialog(parent)
    , m_exercise(exercise)
    , m_controller(
          std::make_unique<PracticeController>(exercise, services ? services() : PracticeController::Services()))
{
    setObjectName(QStringLiteral("practiceSheet"));
    setWindowTitle(exercise.title);
    setFixedSize(440, 560);
    // With zero outer margins the scroll area fills the dialog, and the inner margins sit on the
    // content column instead.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // widgetResizable keeps the content at the viewport's width, and with the horizontal bar off,
    // long text wraps and the sheet scrolls only vertically.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget;
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(20, 20, 20, 20);
    m_column->setSpacing(14);
    scroll->setWidget(m_content);
    outer->addWidget(scroll);

    PracticeController *controller = m_controller.get();
    // Phase and attempt changes both go through scheduleRebuild, so a phase change and a new
    // attempt in the same turn cause a single rebuild.
    connect(controller, &PracticeController::phaseChanged, this, &PracticeSheet::scheduleRebuild);
    connect(controller, &PracticeController::attemptsChanged, this, &PracticeSheet::scheduleRebuild);
    // The elapsed time changes only the label's text, not the column. m_listening is null outside
    // the recording phase, so ticks at other times do nothing.
    connect(controller, &PracticeController::elapsedChanged, this, [this] {
        if (m_listening && m_controller)
            m_listening->setText(CoachTexts::listeningText(m_controller->elapsed()));
    });
    // The first build runs directly, since no button exists yet whose click could still be in
    // progress.
    rebuild();
}

PracticeSheet::~PracticeSheet() = default;

void PracticeSheet::done(int result)
{
    // Every way of closing ends here (Done, Escape, the window's close button): the controller
    // goes now, not when the sheet is finally deleted, so the microphone closes at once and a
    // transcription that finishes later has nothing left to report to.
    if (m_controller) {
        // Disconnecting before the reset stops any signal sent while the controller is destroyed
        // from reaching this sheet.
        m_controller->disconnect(this);
        m_controller.reset();
    }
    // The label pointer is cleared along with the controller, keeping m_listening set only while a
    // recording phase is on screen.
    m_listening = nullptr;
    QDialog::done(result);
}

void PracticeSheet::scheduleRebuild()
{
    // The change usually comes from a click on a button the rebuild replaces: rebuild once the
    // click is over, and once for a burst of changes.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // Queued through the event loop because the rebuild deletes the column's widgets, including
    // the button whose clicked signal may still be under way.
    QMetaObject::invokeMethod(this, &PracticeSheet::rebuild, Qt::QueuedConnection);
}

void PracticeSheet::rebuild()
{
    // The flag drops first, so a change signalled while this pass is building schedules a fresh
    // pass.
    m_rebuildPending = false;
    // After done the controller is gone, and a queued rebuild that still arrives does nothing.
    if (!m_controller)
        return;
    // Cleared before the old widgets go, so the elapsed handler can never reach a deleted label.
    m_listening = nullptr;
    // takeAt(0) until nothing is left removes every item. Widgets are deleted at once, which is
    // why the rebuild runs queued; spacer items such as the trailing stretch are deleted as items.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *w = item->widget())
            delete w;
        delete item;
    }
    // One copy is taken, so every part of this pass works from the same list of attempts.
    const QList<AttemptResult> attempts = m_controller->attempts();
    // Column order: header, instruction, the optional example, the record area, one card per
    // attempt, the optional target hint, the comparison and improvement once two attempts exist,
    // then the buttons and a stretch.
    m_column->addWidget(header(m_content));
    m_column->addWidget(CoachStyle::namedLabel(QStringLiteral("drillInstruction"), m_exercise.instruction,
                                               Typography::font(TextStyle::callout), Typography::primaryText(),
                                               m_content, true));
    if (m_exercise.example) {
        RoundedPanel *example = box(Theme::subtleFill(), 1.0, 10, m_content);
        example->setObjectName(QStringLiteral("drillExample"));
        auto *layout = new QVBoxLayout(example);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(CoachStyle::label(*m_exercise.example, Typography::font(TextStyle::callout),
                                            Typography::secondaryText(), example, true));
        m_column->addWidget(example);
    }
    m_column->addWidget(recordArea(m_content));
    for (qsizetype i = 0; i < attempts.size(); ++i)
        m_column->addWidget(attemptCard(int(i), attempts.at(i), m_content));
    if (const std::optional<QString> hint = m_controller->targetHint())
        m_column->addWidget(noteBox(QStringLiteral("targetHint"), QStringLiteral("target"), 12, Theme::chartPurple(),
                                    0.08, *hint, m_content));
    // Only the first two attempts are compared. Two is also the count at which the record area
    // stops offering another recording.
    if (attempts.size() >= 2) {
        m_column->addWidget(comparisonCard(attempts.at(0), attempts.at(1), m_content));
        // The improvement note appears only when the controller returns text for it.
        if (const std::optional<QString> improvement = m_controller->improvement())
            m_column->addWidget(noteBox(QStringLiteral("improvement"), QStringLiteral("checkmark.seal.fill"), 13,
                                        CoachStyle::lime(), 0.1, *improvement, m_content));
    }
    m_column->addWidget(buttonRow(m_content));
    m_column->addStretch(1);
}

QWidget *PracticeSheet::header(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    RoundedPanel *tile = box(CoachStyle::lime(), 0.12, 10, row);
    tile->setFixedSize(40, 40);
    auto *tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new SymbolLabel(m_exercise.icon, 18, CoachStyle::limeText(), tile), 0, Qt::AlignCenter);
    layout->addWidget(tile, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(CoachStyle::namedLabel(QStringLiteral("drillTitle"), m_exercise.title,
                                             Typography::font(TextStyle::headline), Typography::primaryText(), row));
    titles->addWidget(CoachStyle::namedLabel(QStringLiteral("drillMinutes"), m_exercise.minutes,
                                             Typography::font(TextStyle::caption), Typography::secondaryText(), row));
    layout->addLayout(titles, 1);
    return row;
}

QWidget *PracticeSheet::recordArea(QWidget *parent)
{
    using Kind = PracticeController::Phase::Kind;
    RoundedPanel *area = box(Theme::subtleFill(), 1.0, 12, parent);
    area->setObjectName(QStringLiteral("recordArea"));
    // Phase and attempt count are read once for this area. Its buttons connect to controller
    // slots, so a click changes the controller, and the redraw follows only from the signals it
    // then emits.
    const PracticeController::Phase phase = m_controller->phase();
    const qsizetype attempts = m_controller->attempts().size();
    PracticeController *controller = m_controller.get();

    // A failure gets its own column with the message and a retry that calls clearError. It returns
    // before the row layout below is built, because a widget takes only one top-level layout.
    if (phase.kind == Kind::failed) {
        auto *column = new QVBoxLayout(area);
        column->setContentsMargins(12, 12, 12, 12);
        column->addWidget(CoachStyle::namedLabel(QStringLiteral("failureText"), phase.message,
                                                 Typography::font(TextStyle::caption), CoachStyle::attention(), area,
                                                 true));
        QPushButton *retry = button(QStringLiteral("tryAgainButton"), QStringLiteral("Try again"), false, area);
        connect(retry, &QPushButton::clicked, controller, &PracticeController::clearError);
        column->addWidget(retry, 0, Qt::AlignLeft);
        return area;
    }

    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    switch (phase.kind) {
    case Kind::ready:
        // The button reads "Record attempt 1", then "Record attempt 2"; from two attempts on, a
        // note takes its place.
        if (attempts < 2) {
            QPushButton *record = button(QStringLiteral("recordButton"),
                                         QStringLiteral("Record attempt ") + QString::number(attempts + 1), true, area);
            // The microphone icon is drawn at the widget's device pixel ratio so it stays sharp on
            // high-density screens.
            record->setIcon(QIcon(Symbols::pixmap(QStringLiteral("mic.fill"), 14, Theme::ink(), devicePixelRatioF())));
            record->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            connect(record, &QPushButton::clicked, controller, &PracticeController::startRecording);
            row->addWidget(record);
        } else {
            row->addWidget(new SymbolLabel(QStringLiteral("checkmark.circle.fill"), 13, CoachStyle::limeText(), area));
            row->addWidget(CoachStyle::namedLabel(
                QStringLiteral("twoDoneNote"), QStringLiteral("Two attempts done. See how you did below."),
                Typography::font(TextStyle::caption), Typography::secondaryText(), area));
            row->addStretch(1);
        }
        break;
    case Kind::recording: {
        auto *dot = new RoundedPanel(area);
        dot->setFill(CoachStyle::attention());
        dot->setRadius(5);
        dot->setFixedSize(10, 10);
        row->addWidget(dot, 0, Qt::AlignVCenter);
        // Kept so elapsedChanged can rewrite this label in place until the next rebuild or done
        // clears the pointer.
        m_listening = CoachStyle::namedLabel(
            QStringLiteral("listeningText"), CoachTexts::listeningText(m_controller->elapsed()),
            Typography::font(TextStyle::callout, QFont::Medium), Typography::primaryText(), area);
        row->addWidget(m_listening);
        row->addStretch(1);
        QPushButton *stop = button(QStringLiteral("stopButton"), QStringLiteral("Stop"), true, area);
        connect(stop, &QPushButton::clicked, controller, &PracticeController::stopRecording);
        row->addWidget(stop);
        break;
    }
    case Kind::processing: {
        auto *busy = new QProgressBar(area);
        // A 0..0 range makes QProgressBar show a busy indicator instead of a percentage.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedSize(60, 6);
        row->addWidget(busy, 0, Qt::AlignVCenter);
        row->addWidget(CoachStyle::namedLabel(QStringLiteral("processingText"), QStringLiteral("Scoring your attempt…"),
                                              Typography::font(TextStyle::callout), Typography::secondaryText(), area));
        row->addStretch(1);
        break;
    }
    // Failure returned earlier; the empty branch keeps the switch covering every Kind.
    case Kind::failed: break;
    }
    return area;
}

QWidget *PracticeSheet::attemptCard(int index, const AttemptResult &attempt, QWidget *parent)
{
    auto *card = new RoundedPanel(parent);
    card->setObjectName(QStringLiteral("attemptCard"));
    // The index is 0-based, and the name and title add 1 so the first card reads "Attempt 1".
    card->setAccessibleName(QStringLiteral("Attempt ") + QString::number(index + 1));
    card->setFill(Theme::cardFill());
    card->setBorder(Theme::cardStroke(), 1);
    card->setRadius(12);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    column->addWidget(
        CoachStyle::namedLabel(QStringLiteral("attemptTitle"), QStringLiteral("Attempt ") + QString::number(index + 1),
                               Typography::font(TextStyle::caption, QFont::Bold), CoachStyle::limeText(), card));
    QFont italic = Typography::font(TextStyle::caption);
    italic.setItalic(true);
    column->addWidget(CoachStyle::namedLabel(QStringLiteral("attemptTranscript"),
                                             QStringLiteral("“") + attempt.transcript + QStringLiteral("”"), italic,
                                             Typography::secondaryText(), card, true));
    auto *metrics = new QHBoxLayout;
    metrics->setSpacing(18);
    metrics->addWidget(metric(QString::number(attempt.words), QStringLiteral("Words"), card));
    metrics->addWidget(metric(QString::number(attempt.fillers), QStringLiteral("Fillers"), card));
    // Pace is not stored on the attempt; CoachTexts derives it from the word count and the
    // duration in seconds.
    metrics->addWidget(metric(CoachTexts::paceText(attempt.words, attempt.durationSec), QStringLiteral("Pace"), card));
    metrics->addStretch(1);
    column->addLayout(metrics);
    return card;
}

QWidget *PracticeSheet::metric(const QString &value, const QString &label, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("metric"));
    w->setAccessibleName(label);
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addWidget(CoachStyle::namedLabel(QStringLiteral("metricValue"), value,
                                             Typography::font(TextStyle::callout, QFont::Bold),
                                             Typography::primaryText(), w));
    column->addWidget(CoachStyle::label(label, Typography::font(TextStyle::footnote), Typography::secondaryText(), w));
    return w;
}

QWidget *PracticeSheet::comparisonCard(const AttemptResult &first, const AttemptResult &second, QWidget *parent)
{
    RoundedPanel *card = box(Theme::subtleFill(), 1.0, 12, parent);
    card->setObjectName(QStringLiteral("comparisonCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    column->addWidget(CoachStyle::label(QStringLiteral("First against second"),
                                        Typography::font(TextStyle::caption, QFont::Bold), Typography::secondaryText(),
                                        card));
    // Both rows pass lowerIsBetter as true, so a drop in words or in fillers is coloured as
    // better.
    column->addWidget(comparisonRow(QStringLiteral("Words"), first.words, second.words, true, card));
    column->addWidget(comparisonRow(QStringLiteral("Fillers"), first.fillers, second.fillers, true, card));
    return card;
}

QWidget *PracticeSheet::comparisonRow(const QString &label, int first, int second, bool lowerIsBetter, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("comparisonRow"));
    w->setAccessibleName(label);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    QLabel *name = CoachStyle::label(label, Typography::font(TextStyle::caption), Typography::primaryText(), w);
    // Fixed widths on the name and on both numbers keep the Words and Fillers rows lined up in
    // columns.
    name->setFixedWidth(70);
    row->addWidget(name);
    const QFont strong = Typography::font(TextStyle::caption, QFont::DemiBold);
    QLabel *from = CoachStyle::namedLabel(QStringLiteral("comparisonFirst"), QString::number(first), strong,
                                          Typography::primaryText(), w);
    from->setFixedWidth(44);
    from->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(from);
    row->addWidget(new SymbolLabel(QStringLiteral("arrow.right"), 9, Typography::secondaryText(), w));
    QLabel *to = CoachStyle::namedLabel(QStringLiteral("comparisonSecond"), QString::number(second), strong,
                                        Typography::primaryText(), w);
    to->setFixedWidth(44);
    row->addWidget(to);
    row->addStretch(1);
    // In 64 bits: two counts far apart must not wrap into the wrong sign.
    const qint64 change = qint64(second) - qint64(first);
    if (change == 0) {
        row->addWidget(CoachStyle::namedLabel(QStringLiteral("comparisonChange"), QStringLiteral("no change"),
                                              Typography::font(TextStyle::footnote), Typography::secondaryText(), w));
    } else {
        // Example: fillers going from 5 to 2 give a change of -3, which with lower better shows as
        // "-3" in the lime text colour; 2 to 5 shows "+3" in the attention colour.
        const bool better = lowerIsBetter ? change < 0 : change > 0;
        // Negative numbers already carry their minus sign, so only gains get an explicit plus.
        const QString text = change > 0 ? QStringLiteral("+") + QString::number(change) : QString::number(change);
        row->addWidget(CoachStyle::namedLabel(QStringLiteral("comparisonChange"), text,
                                              Typography::font(TextStyle::footnote, QFont::Bold),
                                              better ? CoachStyle::limeText() : CoachStyle::attention(), w));
    }
    return w;
}

QWidget *PracticeSheet::noteBox(const QString &objectName, const QString &symbol, int symbolSize,
                                const DynamicColor &tint, qreal opacity, const QString &text, QWidget *parent)
{
    RoundedPanel *note = box(tint, opacity, 10, parent);
    note->setObjectName(objectName);
    auto *row = new QHBoxLayout(note);
    // The target hint box gets an 11-pixel inner margin and every other note 12; the same
    // object-name test also gives the hint a smaller, secondary text style below.
    const int margin = objectName == QLatin1String("targetHint") ? 11 : 12;
    row->setContentsMargins(margin, margin, margin, margin);
    row->setSpacing(8);
    // The symbol's colour is derived from the box's tint, and top alignment keeps it beside the
    // first line when the text wraps.
    row->addWidget(new SymbolLabel(symbol, symbolSize, CoachStyle::symbolColor(tint), note), 0, Qt::AlignTop);
    const bool hint = objectName == QLatin1String("targetHint");
    row->addWidget(CoachStyle::namedLabel(objectName + QStringLiteral("Text"), text,
                                          hint ? Typography::font(TextStyle::caption)
                                               : Typography::font(TextStyle::callout, QFont::Medium),
                                          hint ? Typography::secondaryText() : Typography::primaryText(), note, true),
                   1);
    return note;
}

QWidget *PracticeSheet::buttonRow(QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    // Practise again appears only once two attempts exist and calls the controller's reset.
    if (m_controller->attempts().size() >= 2) {
        QPushButton *again = button(QStringLiteral("practiseAgainButton"), QStringLiteral("Practise again"), false, w);
        connect(again, &QPushButton::clicked, m_controller.get(), &PracticeController::reset);
        row->addWidget(again);
    }
    row->addStretch(1);
    QPushButton *done = button(QStringLiteral("doneButton"), QStringLiteral("Done"), true, w);
    // accept ends in done(), so Done releases the controller the same way as Escape or the
    // window's close button.
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(done);
    return w;
}
