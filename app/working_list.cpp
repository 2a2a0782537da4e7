/*
 * Reads its records from the standard store on first dereference, then keeps that copy.
 */
#include "app/working_list.h"

#include "rules/rule_store.h"

namespace menuvia {

platform::Array& WorkingList::operator*() {
    if (!records_) {
        records_ = storedWorkingList(*standard_, kind_);
    }
    return *records_;
}

}  // namespace menuvia
