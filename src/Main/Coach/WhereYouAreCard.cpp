/*
 * Builds the body of the "Where you are now" panel from a CommunicationScore. With no sessions it
 * shows an empty state. Otherwise it lays out two columns separated by a vertical divider. The
 * first holds one quantitative row for each dimension in dimensionOrder that the score holds, and
 * the second is a fixed 300-pixel column of three tinted qualitative cards. Every setScore call
 * builds a fresh body widget and hands it to setBody. All rows share one width callable that
 * measures the widest measure among them.
 */
#include "Main/Coach/WhereYouAreCard.h"

#include "Main/Coach/CoachStyle.h"
#include "Main/Coach/CoachTexts.h"
#include "Main/Coach/LeadRowLayout.h"
#include "Main/Coach/ValueBar.h"
#include "Main/Widgets/RoundedPanel.h"
#include "Main/Widgets/SymbolLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

/// A wrapping label that asks for the width of its text on one line, where a wrapping label would
/// ask for a wrapped shape, so a line with room keeps the text whole and a narrow one wraps it.
class LineFirstLabel : public QLabel
{
public:
    LineFirstLabel(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
    }

    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        // Width is the whole text's advance on one line plus 1, the contents margins on both sides
        // and twice the label margin; the height is what the label needs at that width.
        const int width = fontMetrics().horizontalAdvance(text()) + 1 + m.left() + m.right() + 2 * margin();
        return {width, heightForWidth(width)};
    }
};

} // namespace

WhereYouAreCard::WhereYouAreCard(QWidget *parent)
    : CoachPanel(QStringLiteral("location.fill"), QStringLiteral("Where you are now"),
                 QStringLiteral("A quantitative and qualitative snapshot of your communication."), parent)
{
    setObjectName(QStringLiteral("whereYouAreCard"));
    // Fills the panel once from a default score so it has a body before any real score is given.
    setScore(CommunicationScore());
}

const QList<CommDimension> &WhereYouAreCard::dimensionOrder()
{
    // A function-local static: built once on first use, and the returned reference stays valid for
    // the program's life.
    static const QList<CommDimension> order{CommDimension::pace,       CommDimension::fluency,
                                            CommDimension::directness, CommDimension::clarity,
                                            CommDimension::concision,  CommDimension::vocabulary};
    return order;
}

void WhereYouAreCard::setScore(const CommunicationScore &score)
{
    // Returns before any row is built, so the empty state replaces whatever body was shown.
    if (score.sessions <= 0) {
        setBody(emptyState(QStringLiteral("Dictate a few times and your full snapshot appears here.")));
        return;
    }
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);

    auto *quantitative = new QVBoxLayout;
    quantitative->setSpacing(12);
    quantitative->addWidget(CoachStyle::label(QStringLiteral("QUANTITATIVE"),
                                              Typography::font(TextStyle::caption2, QFont::Bold),
                                              Typography::secondaryText(), body));
    QList<LeadRowLayout *> rows;
    for (CommDimension d : dimensionOrder()) {
        // A dimension the score does not hold gets no row, so the column can have fewer than six
        // rows, or none.
        if (const std::optional<DimensionScore> ds = score.dimension(d)) {
            QWidget *rowWidget = dimensionRow(*ds, body);
            quantitative->addWidget(rowWidget);
            // The cast relies on dimensionRow always installing a LeadRowLayout on the row widget
            // it returns.
            rows.append(static_cast<LeadRowLayout *>(rowWidget->layout()));
        }
    }
    // The rows break alike: all keep their measure beside the name only while the longest fits
    // there on one line.
    QList<QPointer<QWidget>> measures;
    for (const LeadRowLayout *r : std::as_const(rows))
        measures.append(r->itemAt(1)->widget());
    // The callable copies the guarded pointers and returns the largest size-hint width among the
    // measures still alive, or 0 when none is left. A QPointer reads null once its widget is
    // deleted, so a dead measure is skipped.
    const auto widest = [measures] {
        int width = 0;
        for (const QPointer<QWidget> &m : measures) {
            if (m)
                width = std::max(width, m->sizeHint().width());
        }
        return width;
    };
    for (LeadRowLayout *r : std::as_const(rows))
        r->setBodyWidthBeside(widest);
    // The stretch keeps the rows packed at the top when the qualitative column is taller.
    quantitative->addStretch(1);
    row->addLayout(quantitative, 1);

    auto *divider = new QFrame(body);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    row->addWidget(divider);

    auto *qualitativeHost = new QWidget(body);
    // Fixed width, so all the spare width of the card goes to the quantitative column with stretch
    // 1.
    qualitativeHost->setFixedWidth(300);
    auto *qualitative = new QVBoxLayout(qualitativeHost);
    qualitative->setContentsMargins(0, 0, 0, 0);
    qualitative->setSpacing(10);
    qualitative->addWidget(CoachStyle::label(QStringLiteral("QUALITATIVE"),
                                             Typography::font(TextStyle::caption2, QFont::Bold),
                                             Typography::secondaryText(), qualitativeHost));
    qualitative->addWidget(qualitativeCard(QStringLiteral("trophy.fill"), CoachStyle::lime(),
                                           QStringLiteral("Your strengths"), score.strengths(), qualitativeHost));
    qualitative->addWidget(qualitativeCard(QStringLiteral("lightbulb.fill"), CoachStyle::attention(),
                                           QStringLiteral("Areas to improve"), score.areasToImprove(),
                                           qualitativeHost));
    qualitative->addWidget(qualitativeCard(QStringLiteral("chart.bar.doc.horizontal"), Theme::chartPurple(),
                                           QStringLiteral("Overall read"), score.overallRead(), qualitativeHost));
    qualitative->addStretch(1);
    // Top-aligned and without stretch, so the column keeps its natural height instead of filling
    // the row.
    row->addWidget(qualitativeHost, 0, Qt::AlignTop);
    setBody(body);
}

QWidget *WhereYouAreCard::dimensionRow(const DimensionScore &dimension, QWidget *parent)
{
    auto *rowWidget = new QWidget(parent);
    rowWidget->setObjectName(QStringLiteral("dimensionRow"));
    rowWidget->setAccessibleName(CommDimensions::label(dimension.dimension));
    auto *row = new LeadRowLayout(rowWidget, 10, 4);

    auto *lead = new QWidget(rowWidget);
    auto *leadLine = new QHBoxLayout(lead);
    leadLine->setContentsMargins(0, 0, 0, 0);
    leadLine->setSpacing(10);
    auto *symbol =
        new SymbolLabel(CoachTexts::dimensionSymbol(dimension.dimension), 12, Typography::secondaryText(), lead);
    // The symbol's and name's fixed widths give every row the same lead width, so the measures of
    // all rows start at one edge.
    symbol->setFixedWidth(18);
    symbol->setAlignment(Qt::AlignCenter);
    leadLine->addWidget(symbol, 0, Qt::AlignVCenter);
    QLabel *name = CoachStyle::namedLabel(QStringLiteral("dimensionName"), CommDimensions::label(dimension.dimension),
                                          Typography::font(TextStyle::caption), Typography::primaryText(), lead);
    name->setFixedWidth(78);
    leadLine->addWidget(name, 0, Qt::AlignVCenter);
    row->addWidget(lead);

    // One band drives three things: the band word, its text colour and the bar's colour.
    const CoachTexts::Band band = CoachTexts::band(dimension.value);
    auto *body = new QWidget(rowWidget);
    body->setObjectName(QStringLiteral("dimensionMeasure"));
    auto *stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(3);
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    // The measured detail wraps rather than widen the card; the band word keeps the line's end.
    auto *detail = new LineFirstLabel(dimension.detail, body);
    detail->setObjectName(QStringLiteral("dimensionDetail"));
    CoachStyle::style(detail, Typography::font(TextStyle::caption, QFont::DemiBold), Typography::primaryText(), true);
    line->addWidget(detail, 0, Qt::AlignVCenter);
    // The change label appears only when CoachTexts::changeText gives a text for this dimension.
    if (const std::optional<QString> change = CoachTexts::changeText(dimension)) {
        // Counts as up only with a previous value strictly below the current one; a fall, no
        // change or no previous value uses the secondary colour.
        const bool up = dimension.previous && dimension.value > *dimension.previous;
        line->addWidget(CoachStyle::namedLabel(QStringLiteral("dimensionChange"), *change,
                                               Typography::font(9, QFont::Bold),
                                               up ? CoachStyle::limeText() : Typography::secondaryText(), body),
                        0, Qt::AlignVCenter);
    }
    // The stretch pushes the band word to the right end of the line, whatever the detail's length.
    line->addStretch(1);
    line->addWidget(CoachStyle::namedLabel(QStringLiteral("dimensionBand"), CoachTexts::bandWord(band),
                                           Typography::font(9, QFont::Medium), CoachStyle::bandColor(band, true), body),
                    0, Qt::AlignVCenter);
    stack->addLayout(line);
    // The bar receives the raw dimension value, the same one the band was chosen from.
    auto *bar = new ValueBar(dimension.value, CoachStyle::bandColor(band), body);
    bar->setObjectName(QStringLiteral("dimensionBar"));
    stack->addWidget(bar);
    row->addWidget(body);
    return rowWidget;
}

QWidget *WhereYouAreCard::qualitativeCard(const QString &symbol, const DynamicColor &tint, const QString &title,
                                          const QString &text, QWidget *parent)
{
    auto *box = new RoundedPanel(parent);
    box->setObjectName(QStringLiteral("qualitativeCard"));
    box->setAccessibleName(title);
    // A light wash of the card's tint behind the text; the icon uses the tint's symbol colour.
    box->setFill(tint, 0.08);
    box->setRadius(10);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(9);
    auto *icon = new SymbolLabel(symbol, 12, CoachStyle::symbolColor(tint), box);
    icon->setFixedWidth(16);
    // Top-aligned so the icon stays level with the title when the text below wraps to several
    // lines.
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *stack = new QVBoxLayout;
    stack->setSpacing(2);
    stack->addWidget(CoachStyle::label(title, Typography::font(TextStyle::caption, QFont::DemiBold),
                                       Typography::primaryText(), box));
    stack->addWidget(CoachStyle::namedLabel(QStringLiteral("qualitativeText"), text,
                                            Typography::font(TextStyle::caption2), Typography::secondaryText(), box,
                                            true));
    // Stretch 1 lets the title and text take all the width left beside the icon.
    row->addLayout(stack, 1);
    return box;
}
