// A sentence for the user that goes back with a command's error code: the
// host shows it instead of a bare number.
#pragma once

#include <cstddef>
#include <cstring>

#include "hostapi/EffectApi.h"

namespace tessaroon {

template <size_t N>
void ShowHostMessage(PF_OutData* outData, const char (&message)[N]) {
    static_assert(N <= PF_MAX_RETURN_MSG_LEN, "the host's message field is smaller");
    if (outData == nullptr) return;
    std::memcpy(outData->return_msg, message, N);
    outData->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
}

// The same for a message whose length is known only at run time: cut to fit.
inline void ShowHostMessage(PF_OutData* outData, const char* message) {
    if (outData == nullptr || message == nullptr) return;
    const size_t n = strnlen(message, PF_MAX_RETURN_MSG_LEN - 1);
    std::memcpy(outData->return_msg, message, n);
    outData->return_msg[n] = '\0';
    outData->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
}

}  // namespace tessaroon
