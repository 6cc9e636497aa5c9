/*
 * Reads the invoice number from the loaded JSON, or gives an empty string when it is absent or not
 * text.
 */
#include "erpnext/push/push_state.hpp"

namespace tovrin::erpnext {

std::string PushInputs::number() const {
    if (invoice.is_object() && invoice.contains("number") && invoice["number"].is_string()) {
        return invoice["number"].get<std::string>();
    }
    return {};
}

}  // namespace tovrin::erpnext
