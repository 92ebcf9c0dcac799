#pragma once

#include "Platform/DesktopAppearance.h"

/// A desktop whose light or dark preference the test sets; a change is announced like the portal's.
class FakeDesktopAppearance : public DesktopAppearance
{
public:
    explicit FakeDesktopAppearance(bool dark = false)
        : m_dark(dark)
    {
    }

    bool prefersDark() const override { return m_dark; }

    void setPrefersDark(bool dark)
    {
        if (dark == m_dark)
            return;
        m_dark = dark;
        Q_EMIT changed();
    }

private:
    bool m_dark;
};
