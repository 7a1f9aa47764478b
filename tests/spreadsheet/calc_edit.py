#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Opens a CSV in LibreOffice Calc (headless, in a profile folder of its
own), types values into cells as a user would, and saves it as CSV again.

  calc_edit.py PROFILE IN.CSV OUT.CSV [--empty-row-before RECORD]... [RECORD COLUMN VALUE]...

The row is the one whose first cell shows RECORD, the column the one whose
header is COLUMN; VALUE goes in as typed text does (Calc's own reading of
numbers, dates and text). --empty-row-before inserts an empty row above
RECORD's row, as Insert Rows Above does, after the values are typed. The CSV is read as Calc reads a comma list in
UTF-8, special numbers (dates, times, exponents) detected, and saved with
commas in UTF-8, cells as shown.
"""
import os
import subprocess
import sys
import time
import uuid

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException

IMPORT_OPTIONS = "44,34,76,1,,0,false,true"
EXPORT_OPTIONS = "44,34,76,1"
CSV_FILTER = "Text - txt - csv (StarCalc)"
# The office itself, not the soffice script that starts it, so that ending
# the process ends the office.
OFFICE = "/usr/lib/libreoffice/program/soffice.bin"
RESTART = 81  # the first start in a new profile folder makes it and asks for another
CONNECT_LIMIT = 120  # seconds an office may take to listen on its pipe


def props(**values):
    out = []
    for name, value in values.items():
        p = PropertyValue()
        p.Name, p.Value = name, value
        out.append(p)
    return tuple(out)


def connect(office, pipe):
    """The office's desktop, once it accepts on the pipe; None once it ended.

    The bridge offers no blocking wait for a listener, so the pipe is tried
    again every 20 ms until the office takes the connection or ends; an
    office that does neither within CONNECT_LIMIT seconds is ended and
    reported, so a hung start never outlasts the test."""
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    url = "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe
    deadline = time.monotonic() + CONNECT_LIMIT
    while office.poll() is None:
        try:
            context = resolver.resolve(url)
            return context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        except NoConnectException:
            if time.monotonic() > deadline:
                sys.stderr.write("soffice took no connection within %d s\n" % CONNECT_LIMIT)
                office.kill()
                office.wait()
                return None
            time.sleep(0.02)
    return None


def edit(desktop, source, target, edits, empty_rows_before):
    document = desktop.loadComponentFromURL(uno.systemPathToFileUrl(source), "_blank", 0,
                                            props(FilterName=CSV_FILTER, FilterOptions=IMPORT_OPTIONS, Hidden=True))
    if document is None:
        sys.stderr.write("Calc did not open %s\n" % source)
        return 1
    try:
        sheet = document.Sheets.getByIndex(0)
        used = sheet.createCursor()
        used.gotoEndOfUsedArea(False)
        last_row, last_column = used.RangeAddress.EndRow, used.RangeAddress.EndColumn
        headers = {sheet.getCellByPosition(c, 0).String: c for c in range(last_column + 1)}
        rows = {sheet.getCellByPosition(0, r).String: r for r in range(1, last_row + 1)}
        for record, column, value in edits:
            if record not in rows or column not in headers:
                sys.stderr.write("no cell for record %s, column %s\n" % (record, column))
                return 1
            sheet.getCellByPosition(headers[column], rows[record]).setFormula(value)
        for record in empty_rows_before:
            if record not in rows:
                sys.stderr.write("no row for record %s\n" % record)
                return 1
            current = {sheet.getCellByPosition(0, r).String: r for r in range(1, last_row + 2 + len(empty_rows_before))}
            sheet.Rows.insertByIndex(current[record], 1)
        document.storeToURL(uno.systemPathToFileUrl(target),
                            props(FilterName=CSV_FILTER, FilterOptions=EXPORT_OPTIONS))
    finally:
        document.close(True)
    return 0


def main(argv):
    args = argv[4:]
    empty_rows_before = []
    while len(args) >= 2 and args[0] == "--empty-row-before":
        empty_rows_before.append(args[1])
        args = args[2:]
    if len(argv) < 4 or len(args) % 3 != 0:
        sys.stderr.write(__doc__)
        return 2
    profile, source, target = (os.path.abspath(path) for path in argv[1:4])
    edits = [args[i:i + 3] for i in range(0, len(args), 3)]
    pipe = "quillmoor-" + uuid.uuid4().hex
    command = [OFFICE, "-env:UserInstallation=" + uno.systemPathToFileUrl(profile), "--headless", "--invisible",
               "--norestore", "--nologo", "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe]
    office = subprocess.Popen(command)
    desktop = None
    try:
        desktop = connect(office, pipe)
        if desktop is None and office.returncode == RESTART:
            office = subprocess.Popen(command)
            desktop = connect(office, pipe)
        if desktop is None:
            sys.stderr.write("soffice ended (status %s) before it took a connection\n" % office.returncode)
            return 1
        return edit(desktop, source, target, edits, empty_rows_before)
    finally:
        ended = False
        if desktop is not None:
            try:
                ended = desktop.terminate()
            except Exception:  # the connection goes as the office ends
                ended = True
        if not ended and office.poll() is None:
            office.kill()
        office.wait()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
