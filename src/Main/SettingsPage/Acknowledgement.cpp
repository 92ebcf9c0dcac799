#include "Main/SettingsPage/Acknowledgement.h"

QList<Acknowledgement> Acknowledgement::shipped()
{
    // Copyright lines as the components' own notices give them (as packaged by Debian 12).
    return {
        {QStringLiteral("Qt"), QStringLiteral("Draws every window and runs the application."),
         QStringLiteral("GNU Lesser General Public License 3.0"),
         QStringLiteral("Copyright (C) 2016-2022 The Qt Company Ltd")},
        {QStringLiteral("SQLite"), QStringLiteral("Stores your sessions and dictionary on your computer."),
         QStringLiteral("Public domain"),
         QStringLiteral("D. Richard Hipp and the SQLite developers dedicate it to the public domain")},
        {QStringLiteral("SQLiteC++"), QStringLiteral("Gives Quillet's store its connection to the SQLite database."),
         QStringLiteral("MIT License"), QStringLiteral("Copyright (c) 2012-2022 Sebastien Rombauts")},
        {QStringLiteral("PocketSphinx"), QStringLiteral("Turns your speech into text, on this computer."),
         QStringLiteral("BSD 2-Clause License"), QStringLiteral("Copyright (c) 1995-2014 Carnegie Mellon University")},
        {QStringLiteral("CMU Sphinx US English model"),
         QStringLiteral("The acoustic model, dictionary and language model PocketSphinx listens with."),
         QStringLiteral("BSD 2-Clause License"), QStringLiteral("Copyright (c) 1995-2014 Carnegie Mellon University")},
        {QStringLiteral("ICU"),
         QStringLiteral("Matches text patterns, sorts names and counts characters in every language."),
         QStringLiteral("Unicode License"), QStringLiteral("Copyright (c) 1991-2022 Unicode, Inc.")},
        {QStringLiteral("FFmpeg"), QStringLiteral("Reads the sound of audio and video files you transcribe."),
         QStringLiteral("GNU Lesser General Public License 2.1 or later"),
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
         QStringLiteral("GNU Lesser General Public License 2.1 (or MPL 1.1, GPL 2.0)"),
         QStringLiteral("Copyright (C) 2002-2022 Laszlo Nemeth and the Hunspell contributors")},
        {QStringLiteral("CLD2"), QStringLiteral("Guesses which language a transcript is in."),
         QStringLiteral("Apache License 2.0"), QStringLiteral("Copyright 2013-2014 Google Inc.")},
        {QStringLiteral("libzip"), QStringLiteral("Packs and unpacks your backups."),
         QStringLiteral("BSD 3-Clause License"),
         QStringLiteral("Copyright (C) 1999-2020 Dieter Baron and Thomas Klausner")},
        {QStringLiteral("libxdo"), QStringLiteral("Types dictated text into other applications."),
         QStringLiteral("BSD 3-Clause License"), QStringLiteral("Copyright (c) 2007-2014 Jordan Sissel")},
        {QStringLiteral("PulseAudio client library"), QStringLiteral("Lists your microphones."),
         QStringLiteral("GNU Lesser General Public License 2.1 or later"),
         QStringLiteral("Copyright (C) 2004-2009 Lennart Poettering and the PulseAudio developers")},
        {QStringLiteral("X11, XInput and XTest libraries"),
         QStringLiteral("Watch the dictation key and send the paste keys."), QStringLiteral("MIT License"),
         QStringLiteral("Copyright the X.Org Foundation and the X11 contributors")},
    };
}

QString Acknowledgement::licenceLine() const
{
    return licence + QStringLiteral(". ") + copyright + QStringLiteral(".");
}
