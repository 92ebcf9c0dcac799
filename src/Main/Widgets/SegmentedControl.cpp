/*
 * Builds a segmented control from checkable `Segment` buttons, one per title, held in an exclusive
 * QButtonGroup whose ids are their positions. The group's checked id is the current index. A
 * toggle of the group emits `currentIndexChanged` only for the segment being checked.
 * `setCurrentIndex` blocks the group's signals so no change is emitted, while `choose` and the
 * arrow keys check a button as a click does. The control paints the track and each segment paints
 * its own plate and title on top.
 */
#include "Main/Widgets/SegmentedControl.h"

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

namespace {

constexpr int trackInset = 2;
constexpr qreal trackRadius = 7;
constexpr qreal plateRadius = 5.5;

/// The chosen segment's plate: the card's white on the light track; in the dark, where the card
/// fill is fainter than the track, the chip fill again, so the plate still stands out.
const DynamicColor &plateFill()
{
    static const DynamicColor fill{Theme::cardFill().light, Theme::chipFill().dark};
    return fill;
}

/// One segment: its title, on the raised plate while chosen.
class Segment : public QAbstractButton
{
public:
    Segment(const QString &title, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setAccessibleName(title);
        setCheckable(true);
        // Segments never take the focus, so it stays on the control, whose `keyPressEvent` handles
        // the arrow keys.
        setFocusPolicy(Qt::NoFocus);
        // Expanding lets the segments share any width given beyond their hints.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(Typography::font(TextStyle::callout, QFont::DemiBold));
        // Measured in the DemiBold weight a chosen segment uses, so the title fits in either
        // state. Height is 24 - 2 × 2 = 20, the track's height less its inset.
        return {metrics.horizontalAdvance(text()) + 20, SegmentedControl::controlHeight - 2 * trackInset};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool chosen = isChecked();
        if (chosen) {
            QPainterPath plate;
            // The half-pixel inset keeps the plate's 1-pixel outline inside the segment.
            plate.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), plateRadius, plateRadius);
            painter.fillPath(plate, plateFill().resolve(palette()));
            painter.setPen(QPen(Theme::cardStroke().resolve(palette()), 1));
            painter.drawPath(plate);
        }
        // The chosen title is drawn heavier and in primary text; the others are Medium in
        // secondary text.
        painter.setFont(Typography::font(TextStyle::callout, chosen ? QFont::DemiBold : QFont::Medium));
        painter.setPen((chosen ? Typography::primaryText() : Typography::secondaryText()).resolve(palette()));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

SegmentedControl::SegmentedControl(const QStringList &titles, QWidget *parent)
    : QWidget(parent)
    , m_titles(titles)
    , m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("segmentedControl"));
    // Fixed in both directions: the control keeps the width its `sizeHint` sums up.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(controlHeight);
    // Strong focus lets the control take the focus by tab or click, so the arrow keys reach
    // `keyPressEvent`.
    setFocusPolicy(Qt::StrongFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(trackInset, trackInset, trackInset, trackInset);
    row->setSpacing(0);
    m_group->setExclusive(true);
    for (qsizetype i = 0; i < titles.size(); ++i) {
        auto *segment = new Segment(titles[i], this);
        // The id is the segment's position, so `checkedId` is directly the current index.
        m_group->addButton(segment, int(i));
        row->addWidget(segment);
    }
    // Checked before the connection below is made, so construction emits no `currentIndexChanged`.
    if (!titles.isEmpty())
        m_group->button(0)->setChecked(true);
    // A switch toggles two buttons, the old one off and the new one on; only the one turning on
    // emits its id.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            Q_EMIT currentIndexChanged(id);
    });
}

int SegmentedControl::currentIndex() const
{
    // -1 when nothing is checked, as with no titles.
    return m_group->checkedId();
}

void SegmentedControl::setCurrentIndex(int index)
{
    // Blocks the group's signals, so the lambda that emits `currentIndexChanged` never runs. An
    // index with no button leaves the choice as it is.
    const QSignalBlocker quiet(m_group);
    if (QAbstractButton *button = m_group->button(index))
        button->setChecked(true);
    // Blocked toggles repaint nothing on their own.
    update();
}

void SegmentedControl::choose(int index)
{
    // Checking the segment already chosen toggles nothing, so nothing is emitted. An index with no
    // button does nothing.
    if (QAbstractButton *button = m_group->button(index))
        button->setChecked(true);
}

QAbstractButton *SegmentedControl::segment(int index) const
{
    return m_group->button(index);
}

QSize SegmentedControl::sizeHint() const
{
    // Track inset on both sides plus each segment's hinted width, with no spacing between
    // segments.
    int width = 2 * trackInset;
    for (const QAbstractButton *button : m_group->buttons())
        width += button->sizeHint().width();
    return {width, controlHeight};
}

void SegmentedControl::keyPressEvent(QKeyEvent *event)
{
    // Left steps back, Right steps forward, any other key gives 0.
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step == 0) {
        // Other keys go to QWidget's handling.
        QWidget::keyPressEvent(event);
        return;
    }
    // At either end the neighbour's index has no button, so the choice stays put instead of
    // wrapping: Right on the last of three segments asks for 3 and finds nothing.
    choose(currentIndex() + step);
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), trackRadius, trackRadius);
    // Only the track is painted here; the segments draw their plates and titles over it.
    painter.fillPath(track, Theme::chipFill().resolve(palette()));
}
