#pragma once

#include <QString>

/// Record identifiers: upper-case UUID strings made by the code that creates the record.
namespace RecordId {

QString make();
/// True for a canonical UUID string (8-4-4-4-12 hex digits, either case). Only such ids may name
/// files, so an id read from a restored database cannot reach a path outside its folder.
bool isWellFormed(const QString &id);

} // namespace RecordId
