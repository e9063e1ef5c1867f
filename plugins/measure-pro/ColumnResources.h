#pragma once

// Reading and writing the column definitions of the three tables: built-in ones from the plug-in's 'mCol'
// resources, custom ones as objects in one stream kept in the preferences.

class CColDefList;
class CStream;

namespace column_resources {

// Appends one built-in definition per record of 'mCol' id; a missing resource fails with the resource error
// (or -192), a record running past the resource's end -50.
void ReadColsFromResource(CColDefList* list, short id);
// A 16-bit count, then that many definitions as objects; each one read is appended, a null one skipped.
void ReadColsFromStream(CColDefList* list, CStream& stream);
// The custom definitions of the list, counted and written as objects.
void WriteCustomCols(CColDefList* list, CStream& stream);

} // namespace column_resources
