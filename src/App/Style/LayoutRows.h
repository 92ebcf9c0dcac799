#pragma once

class QLayout;
class QWidget;

/// Takes the rows of a list out when a view rebuilds it. A widget taken out of its layout is still
/// a child of its parent and keeps drawing where it last stood; and a widget handed to
/// `deleteLater()` while no event loop runs yet (a view filled during the launch, before the
/// application's loop starts) is never deleted, so the old rows stayed drawn under the new ones.
/// Here a row goes out of sight at once, and is deleted at once when no event loop runs (nothing of
/// it can then be on the way of an event), otherwise as soon as control is back in the loop.
/// GUI thread only.
namespace LayoutRows {

/// Takes every item out of `layout`, items of layouts nested in it too, and removes their widgets.
/// The nested layouts themselves go with their items; `layout` stays, empty.
void clear(QLayout *layout);

/// Takes `widget` out of `layout` (where it stands) and removes it.
void remove(QLayout *layout, QWidget *widget);

} // namespace LayoutRows
