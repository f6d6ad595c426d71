#include "records/writing.hpp"

namespace records {

WritingKey WritingStatus::anthropic_key() const {
  if (keys) {
    if (const auto it = keys->find("anthropic"); it != keys->end()) return it->second;
  }
  return WritingKey{key_configured, key_hint};
}

}  // namespace records
