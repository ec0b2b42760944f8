// The archive's own tables, all named ZSYS...: options, the folder tree,
// variables, macro substitutions, rules, parameters, update batches, ODBC
// connection descriptions, blobs, mails, spreadsheet styles, sheets and
// cells, forms with their cells and pages, and stored files.
#include "archive/archive.h"

namespace kelvora {

namespace {

// One entry of the creation list below, in the order CreateSystemTables hands its fields to
// clsTableDef. There is one type letter per name in columns. If the counts differ, Define empties
// the definition and CreateTable then refuses it. lookups holds comma-separated Column=text
// entries. The text is either a |'code':'label' list or a Table.keyColumn:shownColumn reference.
struct SystemTable {
  const char* name;
  const char* columns;
  const char* types;
  const char* key;
  const char* order;
  int folder;
  int autoNumberColumn;
  int lastAutoNumber;
  const char* lookups;
};

// Equal to the code of the "System" entry in kFolders, and kApplicationFolder to "Application", so
// FolderPath resolves these tables to Tables.System or Tables.Application.
constexpr int kSystemFolder = 4;
constexpr int kApplicationFolder = 3;

// In creation order; the first two get their first rows when created.
constexpr SystemTable kSystemTables[] = {
    {"ZSYSOPTIONS", "Name,Value", "TT", "Name", "Name", kSystemFolder, -1, -1, ""},
    {"ZSYSFOLDERS", "Code,Name,Parent,Type", "LTLL", "Parent,Code", "Parent,Code", kSystemFolder, 0, 0, ""},
    {"ZSYSARIANNA", "Table,Fields,KeyField,DescField", "TTTT", "Table", "Table", kSystemFolder, -1, -1, ""},
    {"ZSYSSUBSTS", "Order,Macro,Value", "LTT", "Macro", "Order,Macro", kSystemFolder, -1, -1, ""},
    {"ZSYSRULES", "idRule,Name,Entry,Text", "LTTT", "idRule", "Name,Entry", kSystemFolder, 0, 0, ""},
    {"ZSYSPARS", "idPar,Key,Order,Name,Values,Note", "LTLTTT", "idPar", "Key,Order,Name", kSystemFolder, 0, 0, ""},
    {"ZSYSVARS", "Name,Value", "TT", "Name", "Name", kSystemFolder, 0, 0, ""},
    {"ZSYSUPDATES", "Batch,Table,Expression,ExpField,CopyField", "TTTTT", "Batch,Table", "Batch,Table",
     kSystemFolder, -1, -1, ""},
    {"ZSYSODBC", "idODBC,Name,Driver,Server,Options,DSN,User,Password,Database,Status", "LTTTTTTTTL",
     "idODBC", "Name", kSystemFolder, 0, 0, ""},
    {"ZSYSBLOBS", "idBlob,Type,FileName,CryptCode,BlobID", "LLTLU", "idBlob", "idBlob", kSystemFolder, 0, 0,
     ""},
    {"ZSYSMAILS", "idMail,idUser,Type,Date,To,CC,CCN,Subject,Text,Extra", "LLLDTTTTTT", "idMail", "idMail",
     kSystemFolder, 0, 0, ""},
    {"ZSYSMAILATT", "idMailAtt,idMail,idBlob", "LLL", "idMailAtt", "idMailAtt", kSystemFolder, 0, 0, ""},
    {"ZSYST_STYLES",
     "idStyle,Name,Font,Size,Color,BackColor,Bold,Italic,Strikethrough,Underline,Margins,Align,DrawFormula",
     "LTTFLLLLLLLLT", "idStyle", "Name", kSystemFolder, 0, 0,
     "Align=|'0':'predefined'|'1':'left'|'2':'center'|'3':'right',Bold=|'0':'normal'|'1':'bold',"
     "Italic=|'0':'normal'|'1':'italic',Strikethrough=|'0':'normal'|'1':'strikethrough',"
     "Underline=|'0':'normal'|'1':'underline'"},
    {"ZSYST_SHEETS", "idSheet,idStyle,Name,Code,Order,ColumnWidths,RowWidths", "LLTTLll", "idSheet",
     "Order,Name", kSystemFolder, 0, 0, "idStyle=ZSYST_STYLES.idStyle:Name"},
    {"ZSYST_CELLS",
     "idCell,idSheet,Row,Column,Protection,Type,Format,idStyle,Formula,Value,Validation,Reference,Error,"
     "Width,Height",
     "LLLLLLLTTTTTTLL", "idCell", "idSheet,Row,Column", kSystemFolder, 0, 0,
     "idSheet=ZSYST_SHEETS.idSheet:Name,idStyle=ZSYST_STYLES.idStyle:Name,"
     "Protection=|'0':'locked'|'1':'unlocked'|'2':'hidden',"
     "Type=|'0':'text'|'1':'currency'|'2':'date'|'3':'decimal'|'4':'integer'"},
    {"ZSYSMODULI", "idModulo,idSubKey,Nome,Note,Configurazione,Sistema,Sql,Rotture,Titolo", "LLTTTLTTT",
     "idModulo", "Nome", kApplicationFolder, 0, 0, ""},
    {"ZSYSCELLEMODULO", "idCellaModulo,idModulo,X,Y,W,H,Stile,Ordine,Testo,Caratteri,Sfondo", "LLLLLLTLTLT",
     "idCellaModulo", "idModulo,Ordine,Y,X,idCellaModulo", kSystemFolder, 0, 0, "idModulo=Moduli.idModulo:Nome"},
    {"ZSYSPAGINEMODULO", "idPaginaModulo,idModulo,Pagina,W,H,DX,DY,Rotazione", "LLLLLLLF", "idPaginaModulo",
     "idModulo,Pagina", kSystemFolder, 0, 0, "idModulo=Moduli.idModulo:Nome"},
    {"ZSYSFILES", "idFile,Key,Name,Source,Data,Size,UserId,Note", "LTTTTLLT", "idFile", "Key,Name",
     kSystemFolder, 0, 0, ""},
};

// One row for ZSYSFOLDERS. Parent 0 marks the root, and FolderPath stops there because it walks
// only while the code is above zero.
struct Folder {
  const char* name;
  int code;
  int parent;
};

// Listed parents before children. ZSYSTRASH (6) sits under System (4), under Tables (1), so a
// table filed in folder 6 gets the path "Tables.System.ZSYSTRASH".
constexpr Folder kFolders[] = {{"Tables", 1, 0},   {"User", 2, 1},     {"Application", 3, 1},
                               {"System", 4, 1},   {"ZSYSCOPY", 5, 4}, {"ZSYSTRASH", 6, 4}};

}  // namespace

// Tables are created in list order with an empty filter and ODBC name. A table that already exists
// is refused by CreateTable and skipped. As a result, seed rows are inserted only when their table
// was newly created, and a second call does not duplicate them.
void clsArchivio::CreateSystemTables() {
  for (const SystemTable& t : kSystemTables) {
    const clsTableDef definition(t.name, t.columns, t.types, t.key, t.order, zorbbase::GlobalEmptyString, t.folder,
                                 t.autoNumberColumn, t.lastAutoNumber, zorbbase::GlobalEmptyString, t.lookups);
    if (!CreateTable(definition)) continue;
    if (definition.name.Compare("ZSYSOPTIONS", zorbbase::cmpEqual)) {
      // The option value is stored as the text 'true', since both columns of ZSYSOPTIONS are of
      // type T.
      InsertInto("ZSYSOPTIONS", "Name,Value", "'BACKUP_ON_SAVING', 'true'");
    } else if (definition.name.Compare("ZSYSFOLDERS", zorbbase::cmpEqual)) {
      // Codes are given explicitly, so the parent links in kFolders hold no matter how the Code
      // column numbers rows.
      for (const Folder& f : kFolders) AddFolder(f.name, f.code, f.parent);
    }
  }
}

// Builds the statement by plain concatenation, so values must already be SQL literals.
// ("ZSYSOPTIONS", "Name,Value", "'BACKUP_ON_SAVING', 'true'") gives insert into
// ZSYSOPTIONS(Name,Value) values('BACKUP_ON_SAVING', 'true'). The archive is marked modified
// before Execute runs, whatever its result.
bool clsArchivio::InsertInto(const clsString& table, const clsString& columns, const clsString& values) {
  modified = true;
  return Execute(clsString("insert into ") + table + clsString("(") + columns + clsString(") values(") +
                 values + clsString(")"));
}

// The name is wrapped in single quotes and the numbers appended as text. ("User", 2, 1) gives the
// values 'User',2,1. The given code is returned whether or not the insert succeeded.
int clsArchivio::AddFolder(const clsString& name, int code, int parent) {
  modified = true;
  InsertInto("ZSYSFOLDERS", "Name,Code,Parent",
             name.Quoted('\'') + clsString(",") + clsString(code) + clsString(",") + clsString(parent));
  return code;
}

}  // namespace kelvora
