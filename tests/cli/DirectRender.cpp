#include "DirectRender.h"

#include <gtest/gtest.h>

namespace tessaroon::testing {

DirectRender::DirectRender() : host_(TESSAROON_MODULE_PATH) {
    EXPECT_EQ(host_.GlobalSetup().err, PF_Err_NONE);
    EXPECT_EQ(host_.ParamsSetup().err, PF_Err_NONE);
}

std::unique_ptr<host::HostWorld> DirectRender::Render(host::HostWorld* source,
                                                      host::HostWorld* vectors,
                                                      host::HostWorld* depth,
                                                      const std::vector<DirectSetting>& settings,
                                                      A_long time) {
    for (const DirectSetting& s : settings) {
        if (s.isFloat) {
            host_.setFloat(s.index, s.value);
        } else {
            host_.setInt(s.index, A_long(s.value));
        }
    }
    host_.setLayer(0, source);
    if (host_.params().size() > 2) {
        host_.setLayer(1, vectors);
        host_.setLayer(2, depth);
    }
    auto out = std::make_unique<host::HostWorld>(source->width(), source->height(), source->format());
    out->setOrigin(source->world()->origin_x, source->world()->origin_y);
    host::FrameRequest request;
    request.output = out.get();
    request.time = time;
    const host::FrameResult r = host_.RenderFrame(request);
    EXPECT_EQ(r.err(), PF_Err_NONE);
    return out;
}

}  // namespace tessaroon::testing
