#include "Main/Widgets/SegmentedControl.h"

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

namespace {

constexpr int trackInset = 2;

/// One segment: its title, on the raised pill while chosen.
class Segment : public QAbstractButton
{
public:
    Segment(const QString &title, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setCheckable(true);
        setFont(Typography::font(TextStyle::callout, QFont::Medium));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 20, metrics.height() + 10};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            QPainterPath pill;
            const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
            painter.fillPath(pill, Theme::cardFill().resolve(palette()));
            painter.setPen(QPen(Theme::cardStroke().resolve(palette()), 1));
            painter.drawPath(pill);
        }
        painter.setPen(isChecked() ? Typography::primaryText().resolve(palette())
                                   : Typography::secondaryText().resolve(palette()));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

SegmentedControl::SegmentedControl(const QStringList &titles, QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("segmentedControl"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(trackInset, trackInset, trackInset, trackInset);
    row->setSpacing(0);
    m_group->setExclusive(true);
    for (qsizetype i = 0; i < titles.size(); ++i) {
        auto *segment = new Segment(titles[i], this);
        m_group->addButton(segment, int(i));
        row->addWidget(segment);
    }
    if (!titles.isEmpty())
        m_group->button(0)->setChecked(true);
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            Q_EMIT currentIndexChanged(id);
    });
}

int SegmentedControl::currentIndex() const
{
    return m_group->checkedId();
}

void SegmentedControl::setCurrentIndex(int index)
{
    const QSignalBlocker quiet(m_group);
    if (QAbstractButton *button = m_group->button(index))
        button->setChecked(true);
}

QAbstractButton *SegmentedControl::segment(int index) const
{
    return m_group->button(index);
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    const QRectF box(rect());
    track.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(track, Theme::chipFill().resolve(palette()));
}
