#pragma once

#include <QList>
#include <QString>

/// One open-source component Quillet is built with, as the acknowledgements sheet shows it.
struct Acknowledgement
{
    QString name;      ///< the name it is published under
    QString use;       ///< what Quillet uses it for, one sentence
    QString licence;   ///< its licence's name
    QString copyright; ///< its copyright line, as its licence asks for it

    /// The components this build links or ships, in the order the sheet lists them.
    static QList<Acknowledgement> shipped();
    /// "<licence>. <copyright>."
    QString licenceLine() const;
};
