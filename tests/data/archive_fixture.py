#!/usr/bin/env python3
"""Writes archive-code0.zrb: the archive file of a fresh archive (scramble
code 0, id 0x0001E240) after a second creation of its system tables, with
three tables of the test added: APPDATA (folder 1: rows kept), USERDATA
(folder 2: kept elsewhere), FORMDATA (folder 3: written without rows).
ZSYSOPTIONS and ZSYSFOLDERS hold the first rows their creation inserts.

Written by hand from the file format, not by the program under test."""
import struct
import sys


def num(v):
    v &= 0xFFFFFFFF
    out = bytearray()
    while True:
        b = v & 0x7F
        v >>= 7
        if v:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def text(s):
    b = s.encode("latin-1") if isinstance(s, str) else s
    return num(len(b)) + b


SYSTEM = [
    # name, columns, types, key, order, folder, autonumber column, last, lookups
    ("ZSYSOPTIONS", "Name,Value", "TT", "Name", "Name", 4, -1, -1, ""),
    ("ZSYSFOLDERS", "Code,Name,Parent,Type", "LTLL", "Parent,Code", "Parent,Code", 4, 0, 0, ""),
    ("ZSYSARIANNA", "Table,Fields,KeyField,DescField", "TTTT", "Table", "Table", 4, -1, -1, ""),
    ("ZSYSSUBSTS", "Order,Macro,Value", "LTT", "Macro", "Order,Macro", 4, -1, -1, ""),
    ("ZSYSRULES", "idRule,Name,Entry,Text", "LTTT", "idRule", "Name,Entry", 4, 0, 0, ""),
    ("ZSYSPARS", "idPar,Key,Order,Name,Values,Note", "LTLTTT", "idPar", "Key,Order,Name", 4, 0, 0, ""),
    ("ZSYSVARS", "Name,Value", "TT", "Name", "Name", 4, 0, 0, ""),
    ("ZSYSUPDATES", "Batch,Table,Expression,ExpField,CopyField", "TTTTT", "Batch,Table", "Batch,Table", 4, -1, -1, ""),
    ("ZSYSODBC", "idODBC,Name,Driver,Server,Options,DSN,User,Password,Database,Status", "LTTTTTTTTL", "idODBC", "Name", 4, 0, 0, ""),
    ("ZSYSBLOBS", "idBlob,Type,FileName,CryptCode,BlobID", "LLTLU", "idBlob", "idBlob", 4, 0, 0, ""),
    ("ZSYSMAILS", "idMail,idUser,Type,Date,To,CC,CCN,Subject,Text,Extra", "LLLDTTTTTT", "idMail", "idMail", 4, 0, 0, ""),
    ("ZSYSMAILATT", "idMailAtt,idMail,idBlob", "LLL", "idMailAtt", "idMailAtt", 4, 0, 0, ""),
    ("ZSYST_STYLES", "idStyle,Name,Font,Size,Color,BackColor,Bold,Italic,Strikethrough,Underline,Margins,Align,DrawFormula",
     "LTTFLLLLLLLLT", "idStyle", "Name", 4, 0, 0,
     "Align=|'0':'predefined'|'1':'left'|'2':'center'|'3':'right',Bold=|'0':'normal'|'1':'bold',"
     "Italic=|'0':'normal'|'1':'italic',Strikethrough=|'0':'normal'|'1':'strikethrough',"
     "Underline=|'0':'normal'|'1':'underline'"),
    ("ZSYST_SHEETS", "idSheet,idStyle,Name,Code,Order,ColumnWidths,RowWidths", "LLTTLll", "idSheet", "Order,Name", 4, 0, 0,
     "idStyle=ZSYST_STYLES.idStyle:Name"),
    ("ZSYST_CELLS", "idCell,idSheet,Row,Column,Protection,Type,Format,idStyle,Formula,Value,Validation,Reference,Error,Width,Height",
     "LLLLLLLTTTTTTLL", "idCell", "idSheet,Row,Column", 4, 0, 0,
     "idSheet=ZSYST_SHEETS.idSheet:Name,idStyle=ZSYST_STYLES.idStyle:Name,"
     "Protection=|'0':'locked'|'1':'unlocked'|'2':'hidden',"
     "Type=|'0':'text'|'1':'currency'|'2':'date'|'3':'decimal'|'4':'integer'"),
    ("ZSYSMODULI", "idModulo,idSubKey,Nome,Note,Configurazione,Sistema,Sql,Rotture,Titolo", "LLTTTLTTT", "idModulo", "Nome", 3, 0, 0, ""),
    ("ZSYSCELLEMODULO", "idCellaModulo,idModulo,X,Y,W,H,Stile,Ordine,Testo,Caratteri,Sfondo", "LLLLLLTLTLT",
     "idCellaModulo", "idModulo,Ordine,Y,X,idCellaModulo", 4, 0, 0, "idModulo=Moduli.idModulo:Nome"),
    ("ZSYSPAGINEMODULO", "idPaginaModulo,idModulo,Pagina,W,H,DX,DY,Rotazione", "LLLLLLLF", "idPaginaModulo",
     "idModulo,Pagina", 4, 0, 0, "idModulo=Moduli.idModulo:Nome"),
    ("ZSYSFILES", "idFile,Key,Name,Source,Data,Size,UserId,Note", "LTTTTLLT", "idFile", "Key,Name", 4, 0, 0, ""),
]


def record(name, columns, types, key, order, folder, auto, last, lookups, rows=b"", row_count=0, widths=None):
    flags = 0x2
    flags |= 0x1 if order else 0
    flags |= 0x8 if auto >= 0 else 0
    flags |= 0x20 if key else 0
    flags |= 0x200 if lookups else 0
    n = len(types)
    out = num(0x12435687) + num(flags) + text(name) + num(n) + num(row_count) + text(columns) + text(types)
    out += rows + num(folder)
    if order:
        out += text(order)
    for w in (widths or [80] * n):
        out += num(w if 1 <= w <= 700 else 80)
    if auto >= 0:
        out += num(auto) + num(last)
    if key:
        out += text(key)
    if lookups:
        out += text(lookups)
    return out + num(0xBACDFE00)


def row(row_id, fields):
    return b"T" + num(row_id) + b"".join(fields) + b"\xAA"


def int32(v):
    return struct.pack("<i", v)


def date(y, mo, d, h=0, mi=0, ms=0):
    return text(bytes([y >> 8, y & 0xFF, mo, d, h, mi, ms >> 8, ms & 0xFF]))


def currency(amount, scale=2):
    return struct.pack("<qi", amount, scale) + b"\0\0\0\0"


# Row ids: the test sets the counter to 23 before adding rows: APPDATA's
# rows take 24 (kept), 25 (deleted), 26 (new), 27 (kept), FORMDATA's 28.
APP_ROWS = row(24, [text("Alpha"), int32(42), date(2024, 3, 15), currency(1234)]) + \
    row(27, [text("Beta"), int32(-7), text(""), currency(0)])

# The first rows of the system tables. Each insert statement numbers its
# statement rowset and then its row, so the rows take every second id.
OPTION_ROWS = row(7, [text("BACKUP_ON_SAVING"), text("true")])
FOLDERS = [("Tables", 1, 0), ("User", 2, 1), ("Application", 3, 1), ("System", 4, 1),
           ("ZSYSCOPY", 5, 4), ("ZSYSTRASH", 6, 4)]
FOLDER_ROWS = b"".join(row(10 + 2 * i, [int32(code), text(name), int32(parent), int32(0)])
                       for i, (name, code, parent) in enumerate(FOLDERS))
FIRST_ROWS = {"ZSYSOPTIONS": (OPTION_ROWS, 1, None), "ZSYSFOLDERS": (FOLDER_ROWS, len(FOLDERS), 6)}


def system_record(t):
    if t[0] not in FIRST_ROWS:
        return record(*t)
    rows, count, last = FIRST_ROWS[t[0]]
    fields = list(t)
    if last is not None:
        fields[7] = last
    return record(*fields, rows=rows, row_count=count)


tables = [(t[0], system_record(t)) for t in SYSTEM]
tables.append(("APPDATA", record("APPDATA", "Name,Count,When,Price", "TLDC", "", "", 1, -1, 0, "",
                                 rows=APP_ROWS, row_count=2, widths=[700, 701, 80, 80])))
tables.append(("USERDATA", num(0x78685A4B)))
tables.append(("FORMDATA", record("FORMDATA", "Name", "T", "", "", 3, -1, 0, "")))
tables.sort(key=lambda t: t[0].lower())

out = num(0x11AA22BB) + num(35) + num(0) + num(1) + num(0x0001E240) + num(0) + num(len(tables)) + num(1)
out += b"".join(t[1] for t in tables) + num(0x33774400)
sys.stdout.buffer.write(out)
