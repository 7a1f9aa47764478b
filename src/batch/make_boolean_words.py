#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Writes boolean_words.inc beside it: every word that LibreOffice Calc or
Gnumeric reads as a boolean in any of their locales, as lowercase UTF-8,
only those that code page 437 can spell (no name can hold the others).

  src/batch/make_boolean_words.py

It asks the installed programs: LibreOffice's locale data (the true and
false words among the reserved words of every locale it knows, through
python3-uno and a headless office in a profile folder of its own), and the
translations of TRUE and FALSE in Gnumeric's and its library's message
catalogues under /usr/share/locale. Rerun it after installing newer versions
of either (scripts/install-deps installs both) and commit the table if it
changed.
"""
import glob
import gettext
import os
import subprocess
import sys
import tempfile
import time
import uuid

import uno
from com.sun.star.connection import NoConnectException

OFFICE = "/usr/lib/libreoffice/program/soffice.bin"
RESTART = 81  # the first start in a new profile folder makes it and asks for another
CONNECT_LIMIT = 120
NAME_WIDTH = 13  # the longest name a record holds
TRUE_WORD, FALSE_WORD = 0, 1  # their places among a locale's reserved words


def connect(office, pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    url = "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe
    deadline = time.monotonic() + CONNECT_LIMIT
    while office.poll() is None:
        try:
            return resolver.resolve(url)
        except NoConnectException:
            if time.monotonic() > deadline:
                office.kill()
                office.wait()
                return None
            time.sleep(0.02)
    return None


def office_words():
    """The true and false words of every locale LibreOffice's locale data knows."""
    words = set()
    with tempfile.TemporaryDirectory() as profile:
        pipe = "quillmoor-words-" + uuid.uuid4().hex
        command = [OFFICE, "-env:UserInstallation=" + uno.systemPathToFileUrl(profile), "--headless",
                   "--invisible", "--norestore", "--nologo",
                   "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe]
        office = subprocess.Popen(command)
        context = connect(office, pipe)
        if context is None and office.returncode == RESTART:
            office = subprocess.Popen(command)
            context = connect(office, pipe)
        if context is None:
            sys.exit("make_boolean_words: LibreOffice did not start (libreoffice-calc-nogui, python3-uno)")
        try:
            data = context.ServiceManager.createInstanceWithContext("com.sun.star.i18n.LocaleData2", context)
            for locale in data.getAllInstalledLocaleNames():
                reserved = data.getReservedWord(locale)
                words.update(w for w in (reserved[TRUE_WORD], reserved[FALSE_WORD]) if w)
        finally:
            try:
                context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context).terminate()
            except Exception:  # the connection goes as the office ends
                pass
            if office.poll() is None:
                office.kill()
            office.wait()
    return words


def gnumeric_words():
    """TRUE and FALSE in every language Gnumeric and its library are translated into."""
    words = {"TRUE", "FALSE"}
    catalogues = glob.glob("/usr/share/locale/*/LC_MESSAGES/gnumeric-*.mo") + \
        glob.glob("/usr/share/locale/*/LC_MESSAGES/goffice-*.mo")
    if not catalogues:
        sys.exit("make_boolean_words: no message catalogue of Gnumeric under /usr/share/locale (gnumeric)")
    for path in catalogues:
        with open(path, "rb") as catalogue:
            translation = gettext.GNUTranslations(catalogue)
        words.update(translation.gettext(w) for w in ("TRUE", "FALSE"))
    return words


def cp437_spells(word):
    try:
        word.encode("cp437")
        return True
    except UnicodeEncodeError:
        return False


def main():
    words = {w.strip().lower() for w in office_words() | gnumeric_words()}
    kept = sorted(w for w in words if w and cp437_spells(w) and len(w) <= NAME_WIDTH)
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "boolean_words.inc")
    with open(target, "w", encoding="utf-8") as out:
        out.write("// SPDX-License-Identifier: MIT\n")
        out.write("// Made by make_boolean_words.py beside it from the installed LibreOffice and\n")
        out.write("// Gnumeric; do not edit by hand. Lowercase UTF-8, in code point order.\n")
        for w in kept:
            out.write('"%s",\n' % w.replace("\\", "\\\\").replace('"', '\\"'))
    print("%d words (%d spelt in code page 437) written to %s" % (len(words), len(kept), target))


if __name__ == "__main__":
    main()
