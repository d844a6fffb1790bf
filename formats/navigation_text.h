// The address that NavigateUrl and NavigateMirelUrl open: the caller's address with
// the passport and the session id appended to its query.
#pragma once

#include <string>
#include <string_view>

namespace mirel {

// The name under which each export puts the passport into the query.
enum class PassportKey {
    Passport,  // NavigateUrl: "passport="
    Pp,        // NavigateMirelUrl: "pp="
};

// UTF-8 bytes of the text, every byte but ASCII letters, digits and - . _ ~ written
// as %XX (upper case), so that no value can add, hide or alter a query parameter.
// A lone surrogate has no UTF-8 form and is encoded as U+FFFD (%EF%BF%BD).
std::u16string PercentEncode(std::u16string_view text);

// Only the first "?" is looked at: none appends "?"; one at the very end is followed
// directly by the query; anywhere else the query is joined with "&". The rest of the
// address (fragment, trailing "&", existing keys) is kept exactly as given.
std::u16string SignedInAddress(std::u16string_view address, PassportKey key,
                               std::u16string_view passport, std::u16string_view sessionId);

}  // namespace mirel
