#pragma once

#include "Main/Coach/LadderPersona.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

/// The square beside a persona: its portrait, or for the user's own level a silhouette on a lime
/// tile, with the persona's rank in a small circle over the top left corner.
class PersonaPortrait : public QWidget
{
    Q_OBJECT
public:
    PersonaPortrait(int level, LadderPersona::Standing standing, QWidget *parent = nullptr);

    /// The portrait of a level from the built-in artwork, loaded once per process; none when there
    /// is no such picture or it cannot be read (looked up again next time).
    static std::optional<QPixmap> portrait(int level);

    static constexpr int side = 108;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static QRect silhouetteRect();

    int m_level;
    LadderPersona::Standing m_standing;
};
