#pragma once

#include <QLabel>

#include <optional>

class AppCatalog;

/// The icon of an application, named by its identifier, as an 18 x 18 square; a neutral
/// placeholder ("app.dashed") when the identifier is absent or names no application with an icon.
///
/// Each identifier is looked up at most once per process: found icons and misses are remembered
/// for the rest of the run (an application installed later keeps the placeholder until then).
/// Identifiers come from other programs' windows; the catalog checks them before any path is
/// made of them. GUI thread only.
class AppIconView : public QLabel
{
    Q_OBJECT
public:
    /// `catalog` may be null: nothing is found, and the miss is not remembered.
    AppIconView(const std::optional<QString> &bundleId, AppCatalog *catalog, QWidget *parent = nullptr);

    /// Whether the placeholder is shown.
    bool showsPlaceholder() const { return m_placeholder; }

    static constexpr int side = 18;

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();

    std::optional<QString> m_bundleId;
    AppCatalog *m_catalog;
    bool m_placeholder = true;
};
