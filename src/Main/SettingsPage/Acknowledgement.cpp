/*
 * Holds the fixed list of components for the acknowledgements sheet and the line that shows each
 * one's licence. `shipped` builds the list, and `licenceLine` joins two of an entry's fields for
 * display.
 */
#include "Main/SettingsPage/Acknowledgement.h"

QList<Acknowledgement> Acknowledgement::shipped()
{
    // Everything the program links (its ELF NEEDED entries and the static SQLiteC++), plus the speech
    // model it loads, with the licence and copyright Debian 12 gives each in
    // /usr/share/doc/<package>/copyright. Libraries of one project share an entry.
    return {
        {QStringLiteral("Qt"),
         QStringLiteral("Draws every window, plays sounds, talks to the desktop and runs the application (Qt Core, "
                        "Gui, Widgets, Network, Concurrent, D-Bus, Multimedia and SVG)."),
         QStringLiteral("GNU Lesser General Public License 3.0, or GNU General Public License 2.0 or 3.0"),
         QStringLiteral("Copyright (C) 2016-2022 The Qt Company Ltd")},
        {QStringLiteral("SQLite"), QStringLiteral("Stores your sessions and dictionary on your computer."),
         QStringLiteral("Public domain"),
         QStringLiteral("D. Richard Hipp and the SQLite developers dedicate it to the public domain")},
        {QStringLiteral("SQLiteC++"), QStringLiteral("Gives Quillet's store its connection to the SQLite database."),
         QStringLiteral("MIT License"), QStringLiteral("Copyright (c) 2012-2022 Sebastien Rombauts and contributors")},
        {QStringLiteral("PocketSphinx"), QStringLiteral("Turns your speech into text, on this computer."),
         QStringLiteral("BSD 2-Clause License"),
         QStringLiteral("Copyright (c) 1995-2014 Carnegie Mellon University, 2014-2015 Alpha Cephei Inc.")},
        {QStringLiteral("SphinxBase"),
         QStringLiteral("The signal processing and language model support PocketSphinx is built on."),
         QStringLiteral("BSD 2-Clause License, with a few parts under similar permissive licences"),
         QStringLiteral("Copyright (c) 1994-2015 Carnegie Mellon University")},
        {QStringLiteral("CMU Sphinx US English model"),
         QStringLiteral("The acoustic model, dictionary and language model PocketSphinx listens with."),
         QStringLiteral("BSD 2-Clause License"),
         QStringLiteral("Copyright (c) 1995-2014 Carnegie Mellon University, 2014-2015 Alpha Cephei Inc.")},
        {QStringLiteral("ICU"),
         QStringLiteral("Matches text patterns, sorts names and counts characters in every language."),
         QStringLiteral("MIT License"), QStringLiteral("Copyright (c) 1991-2022 Unicode, Inc.")},
        // Debian builds its FFmpeg with parts that are under the GPL, which makes its libraries GPL.
        {QStringLiteral("FFmpeg"), QStringLiteral("Reads the sound of audio and video files you transcribe."),
         QStringLiteral("GNU General Public License 2.0 or later, as Debian builds it (most of its sources are under "
                        "the GNU Lesser General Public License 2.1 or later)"),
         QStringLiteral("Copyright (c) 2000-2022 the FFmpeg developers")},
        {QStringLiteral("libsndfile"), QStringLiteral("Writes and reads the recordings of your dictations."),
         QStringLiteral("GNU Lesser General Public License 2.1 or later"),
         QStringLiteral("Copyright (C) 1999-2022 Erik de Castro Lopo")},
        {QStringLiteral("libsamplerate"),
         QStringLiteral("Converts the microphone's sound to the rate speech recognition needs."),
         QStringLiteral("BSD 2-Clause License"), QStringLiteral("Copyright (c) 2002-2021 Erik de Castro Lopo")},
        {QStringLiteral("SoundTouch"), QStringLiteral("Plays recordings faster without changing the voice's pitch."),
         QStringLiteral("GNU Lesser General Public License 2.1 or later"),
         QStringLiteral("Copyright (c) 2001-2020 Olli Parviainen")},
        {QStringLiteral("Hunspell"),
         QStringLiteral("Checks which words a transcript spells correctly, to judge its language."),
         QStringLiteral("Mozilla Public License 1.1, GNU General Public License 2.0 or GNU Lesser General Public "
                        "License 2.1"),
         QStringLiteral("Copyright (C) 2002-2005 Laszlo Nemeth, 2001-2002 Kevin Hendricks, 2000 Bjoern Jacke")},
        {QStringLiteral("CLD2"), QStringLiteral("Guesses which language a transcript is in."),
         QStringLiteral("Apache License 2.0"), QStringLiteral("Copyright 2013-2014 Google Inc.")},
        {QStringLiteral("libzip"), QStringLiteral("Packs and unpacks your backups."),
         QStringLiteral("BSD 3-Clause License"),
         QStringLiteral("Copyright (C) 1999-2017 Dieter Baron and Thomas Klausner")},
        {QStringLiteral("libxdo"), QStringLiteral("Types dictated text into other applications."),
         QStringLiteral("BSD 3-Clause License"), QStringLiteral("Copyright (c) 2007-2014 Jordan Sissel")},
        {QStringLiteral("PulseAudio client library"), QStringLiteral("Lists your microphones."),
         QStringLiteral("GNU Lesser General Public License 2.1 or later"),
         QStringLiteral("Copyright (C) 2004-2009 Lennart Poettering, 2006-2007 Pierre Ossman for Cendio AB")},
        {QStringLiteral("X11, XInput and XTest libraries"),
         QStringLiteral("Watch the dictation key and send the paste keys."), QStringLiteral("MIT License"),
         QStringLiteral("Copyright The Open Group, Oracle and/or its affiliates, UniSoft Group Limited and the X.Org "
                        "contributors")},
        {QStringLiteral("GNU C Library"), QStringLiteral("The system's C library, which every program runs on."),
         QStringLiteral("GNU Lesser General Public License 2.1 or later"),
         QStringLiteral("Copyright (C) 1991-2015 Free Software Foundation, Inc.")},
        {QStringLiteral("GCC runtime libraries"),
         QStringLiteral("The C++ standard library and the compiler's support code."),
         QStringLiteral("GNU General Public License 3.0 or later with the GCC Runtime Library Exception 3.1"),
         QStringLiteral("Copyright (C) 1986-2019 Free Software Foundation, Inc.")},
    };
}

QString Acknowledgement::licenceLine() const
{
    return licence + QStringLiteral(". ") + copyright + QStringLiteral(".");
}
