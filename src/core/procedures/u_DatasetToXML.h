#pragma once
// DatasetToXML: writes the rows of an open query to a simple XML file.
//
// Layout (UTF-8, every line ended by a carriage return alone):
//   <?xml version="1.0"?>
//   <root>
//     <Row>
//        <field>value</field>        (five blanks before each field)
//     </Row>
//   </root>
// Rows in the dataset's order (as the screen shows them), fields in the
// dataset's order. The root element is the name of the relation after the
// SQL text's FROM ("select * from view_jurnal_cump2007" gives
// view_jurnal_cump2007; a schema-qualified name gives its last part): FROM
// is found as a whole word outside quoted texts and comments, followed by
// any whitespace; when no name follows (a subquery, no FROM at all) the
// root is "Tabela". Every value is escaped (& < > " ' and line breaks as
// character references; characters XML cannot carry are dropped); field
// names that are not valid XML names are made valid (invalid characters
// become '_', a leading digit or "xml" gets a '_' in front).
//
// Result: "Lipseste tabela." (no query), "Tabela nu este deschisa sau in
// vizualizare." (closed, or being edited), "Lipseste numele fisierului de
// export." (empty file name), otherwise "Tabela convertita XML.". A file
// that cannot be written raises std::runtime_error and leaves no partial
// file. The dataset's current row does not move.
#include <QString>

namespace kvo::db {
class Query;
}

QString DatasetToXML(kvo::db::Query* query, const QString& fileName);

namespace kvo::xmlexport {
// The root element's name for an SQL text (see above).
QString rootName(const QString& sql);
// `name` as a valid XML element name.
QString elementName(const QString& name);
// `text` escaped for element content.
QString escapeText(const QString& text);
}  // namespace kvo::xmlexport
