/*
 * Forwards a document's flattened read to the generic record reader, with `out` as its target.
 */
#include "records/documents.hpp"

namespace records {

bool DocumentEntry::read_flattened(json::detail::ValueIn& in, json::Value& kept, DocumentEntry& out) {
  return json::detail::read_record_value(in, kept, json::detail::record_of<DocumentEntry>(), &out);
}

}  // namespace records
