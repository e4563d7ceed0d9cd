// A small OpenFX host for the tests, on the OpenFX project's host-support
// library: it loads a bundle from a plug-in folder as hosts do, instantiates
// the effect, sets its parameters by their labels, renders one frame, whole
// or in tiles (each tile's inputs cut to the regions the effect asks for),
// and writes it. Images are read and written with the tool's codec and
// handed over in the host's conventions (RGBA, row 0 at the bottom).
//
//   tessaroon_ofx_driver PLUGIN_DIR SOURCE -o OUT [--vectors FILE] [--depth FILE]
//       [--bits 8|16|32] [--set LABEL=VALUE]... [--tiles COLUMNSxROWS] [--context filter|general]
//       [--describe yes]   (lists the parameters as set, instead of rendering)
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/image/ImageCodec.h"
#include "cli/image/ImageFiles.h"
#include "cli/image/SampleTraits.h"
#include "hostapi/PixelScales.h"
// clang-format off: the host-support headers need this order.
#include "ofxCore.h"
#include "ofxImageEffect.h"
#include "ofxhBinary.h"
#include "ofxhPropertySuite.h"
#include "ofxhClip.h"
#include "ofxhParam.h"
#include "ofxhMemory.h"
#include "ofxhImageEffect.h"
#include "ofxhPluginAPICache.h"
#include "ofxhPluginCache.h"
#include "ofxhHost.h"
#include "ofxhImageEffectAPI.h"
// clang-format on

namespace tessaroon::ofxdriver {

namespace Ofx = OFX::Host;

// Thrown for the errors the driver detects itself. Nothing in between catches it, so it ends the
// run in main, which prints the text and returns 1.
struct Fail : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A value other than 8 or 16 falls through to float here and to 4 bytes in BytesPerSample. The two
// must keep choosing alike, since one names the format to the effect and the other lays out its
// memory.
const char* DepthName(int bits) {
    return bits == 8 ? kOfxBitDepthByte : bits == 16 ? kOfxBitDepthShort : kOfxBitDepthFloat;
}
int BytesPerSample(int bits) { return bits == 8 ? 1 : bits == 16 ? 2 : 4; }

class Effect;

// What the effect asks the host to show, on the standard error.
OfxStatus Say(const char* type, const char* format, va_list args) {
    // Standard output is left to Describe, whose listing a test compares as text. The vfprintf
    // below uses up `args`, so a caller must not read the list again afterwards.
    std::fprintf(stderr, "effect says (%s): ", type);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    return kOfxStatOK;
}

// An image the driver made; its pixels live as long as it does.
class DriverImage : public Ofx::ImageEffect::Image {
public:
    // `bounds` is the part that has pixels and `rod` the whole frame; an input cut for a tile has
    // bounds smaller than its rod. The bounds must not be inverted, because the sizes below are
    // plain differences that are then cast to size_t.
    DriverImage(Ofx::ImageEffect::ClipInstance& clip, const OfxRectI& bounds, const OfxRectI& rod, int bits)
        : Image(clip), bounds_(bounds), bits_(bits) {
        const int width = bounds.x2 - bounds.x1, height = bounds.y2 - bounds.y1;
        // Rows are packed without padding: 96 pixels at 16 bits take 96 * 4 * 2 = 768 bytes. Move
        // steps through the buffer by the same figure that the effect reads from the row-bytes
        // property.
        rowBytes_ = width * 4 * BytesPerSample(bits);
        // Zero filling gives output pixels that no tile writes a fixed value. The data property
        // set below keeps a raw pointer into this vector, so it must not be resized once the
        // constructor has run.
        pixels_.assign(size_t(rowBytes_) * size_t(height), 0);
        setDoubleProperty(kOfxImageEffectPropRenderScale, 1.0, 0);
        setDoubleProperty(kOfxImageEffectPropRenderScale, 1.0, 1);
        setPointerProperty(kOfxImagePropData, pixels_.data());
        const int b[4] = {bounds.x1, bounds.y1, bounds.x2, bounds.y2};
        const int r[4] = {rod.x1, rod.y1, rod.x2, rod.y2};
        for (int i = 0; i < 4; ++i) {
            setIntProperty(kOfxImagePropBounds, b[i], i);
            setIntProperty(kOfxImagePropRegionOfDefinition, r[i], i);
        }
        setIntProperty(kOfxImagePropRowBytes, rowBytes_);
    }
    // Host pixel (x, y) is world column x - rod.x1, row rod.y2 - 1 - y.
    void FromWorld(const host::HostWorld& world, const OfxRectI& rod) { Move(world, rod, true); }
    // The cast drops const just to share Move. With `in` false, Move reads pixels_ and writes the
    // world, so the image itself stays unchanged.
    void ToWorld(host::HostWorld& world, const OfxRectI& rod) const {
        const_cast<DriverImage*>(this)->Move(world, rod, false);
    }

private:
    // Copies the pixels inside bounds_ one way or the other: into the image when `in` is true, out
    // to the world otherwise. The world is const in the signature for both directions, yet its
    // data is written when `in` is false, which is why ToWorld takes a non-const one.
    void Move(const host::HostWorld& world, const OfxRectI& rod, bool in) {
        const PF_EffectWorld* w = world.world();
        const int bytes = BytesPerSample(bits_);
        for (int y = bounds_.y1; y < bounds_.y2; ++y) {
            // Buffer rows count from bounds_.y1, while world rows count down from the top of the
            // rod. With a rod 80 rows high and bounds starting at y = 40, host row 40 is row 0 of
            // the buffer and row 80 - 1 - 40 = 39 of the world.
            auto* row = pixels_.data() + size_t(y - bounds_.y1) * size_t(rowBytes_);
            auto* worldRow = reinterpret_cast<uint8_t*>(w->data) + size_t(rod.y2 - 1 - y) * size_t(w->rowbytes);
            for (int x = bounds_.x1; x < bounds_.x2; ++x) {
                uint8_t* host = row + size_t(x - bounds_.x1) * 4 * size_t(bytes);
                uint8_t* argb = worldRow + size_t(x - rod.x1) * 4 * size_t(bytes);
                for (int c = 0; c < 4; ++c) {
                    uint8_t* h = host + c * bytes;
                    // Red, c = 0, pairs with world sample 1, and blue, c = 2, with sample 3.
                    // Alpha, c = 3, wraps round to (3 + 1) % 4 = 0, the first sample in the world.
                    uint8_t* a = argb + ((c + 1) % 4) * bytes;  // RGBA here, ARGB there
                    // At 16 bits the world and the image use different full-scale values, so
                    // samples are rescaled on the way in and back on the way out. Bytes and floats
                    // are copied unchanged, which keeps float bit patterns intact. Going through
                    // `v` with memcpy avoids reading a uint16_t through a byte pointer.
                    if (bits_ == 16) {
                        uint16_t v;
                        if (in) {
                            std::memcpy(&v, a, 2);
                            v = uint16_t(RescaleWhole(v, kWorldFull16, kImageFull16));
                            std::memcpy(h, &v, 2);
                        } else {
                            std::memcpy(&v, h, 2);
                            v = uint16_t(RescaleWhole(v, kImageFull16, kWorldFull16));
                            std::memcpy(a, &v, 2);
                        }
                    } else if (in) {
                        std::memcpy(h, a, size_t(bytes));
                    } else {
                        std::memcpy(a, h, size_t(bytes));
                    }
                }
            }
        }
    }

    std::vector<uint8_t> pixels_;
    OfxRectI bounds_;
    int rowBytes_ = 0;
    int bits_;
};

// One input or output of the effect. An input wraps a world it does not own, null when
// unconnected; the output makes its image on first request and keeps it until the clip is
// destroyed.
class Clip : public Ofx::ImageEffect::ClipInstance {
public:
    Clip(Ofx::ImageEffect::Instance* effect, Ofx::ImageEffect::ClipDescriptor& desc, const host::HostWorld* world,
         int bits, const OfxRectI& rod)
        : ClipInstance(effect, desc), world_(world), bits_(bits), rod_(rod), depth_(DepthName(bits)) {}
    ~Clip() override {
        // Gives back the reference kept since getImage made the output. The image is reference
        // counted, so it is released and not deleted directly.
        if (output_ != nullptr) output_->releaseReference();
    }

    // Run calls this before each tile's render; getImage falls back on the region when the effect
    // fetches an image without naming bounds.
    void setRegionOfInterest(const OfxRectD& roi) { roi_ = roi; }
    DriverImage* output() { return output_; }

    const std::string& getUnmappedBitDepth() const override { return connected() ? depth_ : none_; }
    const std::string& getUnmappedComponents() const override { return connected() ? rgba_ : none_; }
    const std::string& getPremult() const override { return premult_; }
    double getAspectRatio() const override { return 1.0; }
    double getFrameRate() const override { return 24.0; }
    void getFrameRange(double& first, double& last) const override { first = last = 0.0; }
    const std::string& getFieldOrder() const override { return field_; }
    bool getConnected() const override { return connected(); }
    double getUnmappedFrameRate() const override { return 24.0; }
    void getUnmappedFrameRange(double& first, double& last) const override { first = last = 0.0; }
    bool getContinuousSamples() const override { return false; }
    OfxRectD getRegionOfDefinition(OfxTime) const override {
        return {double(rod_.x1), double(rod_.y1), double(rod_.x2), double(rod_.y2)};
    }

    // The caller receives a reference of its own in both cases: an added one for the shared
    // output, the first one for a newly cut input. Null means that the input is unconnected or
    // that the wanted region misses the frame.
    Ofx::ImageEffect::Image* getImage(OfxTime, const OfxRectD* bounds) override {
        if (isOutput()) {
            // One image for every tile: each writes its own window.
            if (output_ == nullptr) {
                output_ = new DriverImage(*this, rod_, rod_, bits_);  // its first reference is ours
            }
            // Without this extra reference, the effect's release after the first tile would
            // destroy the image that later tiles still have to write to.
            output_->addReference();
            return output_;
        }
        if (world_ == nullptr) return nullptr;
        // What the effect asked for, cut to what there is, as hosts give it.
        const OfxRectD want = bounds != nullptr ? *bounds : roi_;
        // Edges round outwards, so a partly covered pixel is included, and are then clamped to the
        // frame. In a frame 96 wide, a wanted span from -16.5 to 64.5 becomes -17 to 65, and after
        // the cut 0 to 65.
        const OfxRectI cut{std::max(rod_.x1, int(std::floor(want.x1))), std::max(rod_.y1, int(std::floor(want.y1))),
                           std::min(rod_.x2, int(std::ceil(want.x2))), std::min(rod_.y2, int(std::ceil(want.y2)))};
        if (cut.x2 <= cut.x1 || cut.y2 <= cut.y1) return nullptr;
        auto* image = new DriverImage(*this, cut, rod_, bits_);
        image->FromWorld(*world_, rod_);
        return image;
    }

private:
    // The output has no world behind it, so it is counted as connected by its role; an input is
    // connected when it was given a world.
    bool connected() const { return isOutput() || world_ != nullptr; }

    const host::HostWorld* world_;
    int bits_;
    OfxRectI rod_;
    // Until a region is set, the whole frame is wanted, because getImage clamps these limits to
    // the rod. They also fit in an int, which the conversion there needs.
    OfxRectD roi_{-1e9, -1e9, 1e9, 1e9};
    DriverImage* output_ = nullptr;
    std::string depth_;
    const std::string none_ = kOfxBitDepthNone, rgba_ = kOfxImageComponentRGBA;
    const std::string premult_ = kOfxImagePreMultiplied, field_ = kOfxImageFieldNone;
};

// Parameters that hold one value for every time.
template <typename Base, typename T>
class Value : public Base {
public:
    // `v` is the starting value, which newParam takes from the descriptor's default.
    Value(Ofx::Param::Descriptor& d, Ofx::Param::SetInstance* set, T v) : Base(d, set), value_(v) {}
    // The comma expression stores the value first and then returns the status. The overloads that
    // take a time ignore it, so there are no keyframes.
    OfxStatus get(T& v) override { return v = value_, kOfxStatOK; }
    OfxStatus get(OfxTime, T& v) override { return v = value_, kOfxStatOK; }
    OfxStatus set(T v) override { return value_ = v, kOfxStatOK; }
    OfxStatus set(OfxTime, T v) override { return value_ = v, kOfxStatOK; }

protected:
    T value_;
};

class DoubleValue : public Value<Ofx::Param::DoubleInstance, double> {
public:
    using Value::Value;
    // A value constant in time has a derivative of 0, and its integral is the value times the
    // span: 3 held from time 2 to time 5 gives 9.
    OfxStatus derive(OfxTime, double& v) override { return v = 0.0, kOfxStatOK; }
    OfxStatus integrate(OfxTime t1, OfxTime t2, double& v) override { return v = value_ * (t2 - t1), kOfxStatOK; }
};
using IntegerValue = Value<Ofx::Param::IntegerInstance, int>;
using ChoiceValue = Value<Ofx::Param::ChoiceInstance, int>;
using BooleanValue = Value<Ofx::Param::BooleanInstance, bool>;

// Describes the frame to Host, Effect and the clips. Host and Effect hold it by reference, so it
// must outlive both; each clip copies the bits and the rod when it is made, so both must be set
// before the instance is created.
struct Frame {
    // The worlds are borrowed from the list in Run. A clip name absent from the map means an
    // unconnected input.
    std::map<std::string, const host::HostWorld*> inputs;  // by clip name
    int bits = 32;
    OfxRectI rod{};
};

// The host's side of one effect instance: the library calls back here to make its clips and
// parameters and to ask about the project. The answers describe a still frame at time 0, at full
// scale, with square pixels.
class Effect : public Ofx::ImageEffect::Instance {
public:
    Effect(Ofx::ImageEffect::ImageEffectPlugin* plugin, Ofx::ImageEffect::Descriptor& desc,
           const std::string& context, const Frame& frame)
        : Instance(plugin, desc, context, false), frame_(frame) {}

    Ofx::ImageEffect::ClipInstance* newClipInstance(Ofx::ImageEffect::Instance*,
                                                    Ofx::ImageEffect::ClipDescriptor* desc, int) override {
        // The output clip is not in the map either and so gets a null world, which is harmless
        // because Clip tests for the output first.
        const auto found = frame_.inputs.find(desc->getName());
        return new Clip(this, *desc, found == frame_.inputs.end() ? nullptr : found->second, frame_.bits, frame_.rod);
    }
    // Chooses the class by the declared type and seeds it with the declared default. Groups and
    // pages hold no value. A type not listed here throws, so an effect that gains a new kind of
    // parameter stops the run with that type's name.
    Ofx::Param::Instance* newParam(const std::string&, Ofx::Param::Descriptor& d) override {
        const std::string& type = d.getType();
        const Ofx::Property::Set& p = d.getProperties();
        if (type == kOfxParamTypeDouble) return new DoubleValue(d, this, p.getDoubleProperty(kOfxParamPropDefault));
        if (type == kOfxParamTypeInteger) return new IntegerValue(d, this, p.getIntProperty(kOfxParamPropDefault));
        if (type == kOfxParamTypeChoice) return new ChoiceValue(d, this, p.getIntProperty(kOfxParamPropDefault));
        if (type == kOfxParamTypeBoolean) {
            return new BooleanValue(d, this, p.getIntProperty(kOfxParamPropDefault) != 0);
        }
        if (type == kOfxParamTypeGroup) return new Ofx::Param::GroupInstance(d, this);
        if (type == kOfxParamTypePage) return new Ofx::Param::PageInstance(d, this);
        throw Fail("the effect declares a parameter of a type this driver lacks: " + type);
    }
    OfxStatus editBegin(const std::string&) override { return kOfxStatOK; }
    OfxStatus editEnd() override { return kOfxStatOK; }

    const std::string& getDefaultOutputFielding() const override { return field_; }
    OfxStatus vmessage(const char* type, const char*, const char* format, va_list args) override {
        return Say(type, format, args);
    }
    OfxStatus setPersistentMessage(const char* type, const char* id, const char* format, va_list args) override {
        return vmessage(type, id, format, args);
    }
    OfxStatus clearPersistentMessage() override { return kOfxStatOK; }
    // The size can be read straight from x2 and y2 because the rod starts at 0, 0, matching the
    // zero offset below.
    void getProjectSize(double& x, double& y) const override { x = frame_.rod.x2, y = frame_.rod.y2; }
    void getProjectOffset(double& x, double& y) const override { x = y = 0.0; }
    void getProjectExtent(double& x, double& y) const override { x = frame_.rod.x2, y = frame_.rod.y2; }
    double getProjectPixelAspectRatio() const override { return 1.0; }
    double getEffectDuration() const override { return 1.0; }
    double getFrameRate() const override { return 24.0; }
    double getFrameRecursive() const override { return 0.0; }
    void getRenderScaleRecursive(double& x, double& y) const override { x = y = 1.0; }
    void progressStart(const std::string&, const std::string&) override {}
    void progressEnd() override {}
    // True tells the effect to carry on; false would ask it to abandon the render.
    bool progressUpdate(double) override { return true; }
    double timeLineGetTime() override { return 0.0; }
    void timeLineGotoTime(double) override {}
    void timeLineGetBounds(double& t1, double& t2) override { t1 = t2 = 0.0; }

private:
    const Frame& frame_;
    const std::string field_ = kOfxImageFieldNone;
};

// What the plug-in sees of the host before an instance exists: its properties, and the factory
// through which descriptors and instances are made.
class Host : public Ofx::ImageEffect::Host {
public:
    // These properties are set in the constructor so that they are in place when the plug-in is
    // loaded and describes itself. Ruling out mixed clip depths matches Run, which loads every
    // input in one pixel format.
    explicit Host(const Frame& frame) : frame_(frame) {
        _properties.setStringProperty(kOfxPropName, "com.tessaroon.testdriver");
        _properties.setStringProperty(kOfxPropLabel, "Tessaroon test driver");
        _properties.setIntProperty(kOfxImageEffectPropSupportsTiles, 1);
        _properties.setIntProperty(kOfxImageEffectPropSupportsMultiResolution, 0);
        _properties.setIntProperty(kOfxImageEffectPropSupportsMultipleClipDepths, 0);
        _properties.setStringProperty(kOfxImageEffectPropSupportedComponents, kOfxImageComponentRGBA, 0);
        _properties.setStringProperty(kOfxImageEffectPropSupportedContexts, kOfxImageEffectContextFilter, 0);
        _properties.setStringProperty(kOfxImageEffectPropSupportedContexts, kOfxImageEffectContextGeneral, 1);
    }
    Ofx::ImageEffect::Instance* newInstance(void*, Ofx::ImageEffect::ImageEffectPlugin* plugin,
                                            Ofx::ImageEffect::Descriptor& desc, const std::string& context) override {
        return new Effect(plugin, desc, context, frame_);
    }
    Ofx::ImageEffect::Descriptor* makeDescriptor(Ofx::ImageEffect::ImageEffectPlugin* plugin) override {
        return new Ofx::ImageEffect::Descriptor(plugin);
    }
    Ofx::ImageEffect::Descriptor* makeDescriptor(const Ofx::ImageEffect::Descriptor& root,
                                                 Ofx::ImageEffect::ImageEffectPlugin* plugin) override {
        return new Ofx::ImageEffect::Descriptor(root, plugin);
    }
    Ofx::ImageEffect::Descriptor* makeDescriptor(const std::string& bundle,
                                                 Ofx::ImageEffect::ImageEffectPlugin* plugin) override {
        return new Ofx::ImageEffect::Descriptor(bundle, plugin);
    }
    OfxStatus vmessage(const char* type, const char*, const char* format, va_list args) override {
        return Say(type, format, args);
    }
    OfxStatus setPersistentMessage(const char* type, const char* id, const char* format, va_list args) override {
        return vmessage(type, id, format, args);
    }
    OfxStatus clearPersistentMessage() override { return kOfxStatOK; }

private:
    const Frame& frame_;
};

// An action done, or one the effect leaves to the host.
bool Done(OfxStatus status) { return status == kOfxStatOK || status == kOfxStatReplyDefault; }

// Finds a parameter by its label, stores the value in the form its type needs, then reports the
// change to the effect. Unparsable numbers raise standard exceptions, which main reports as it
// does a Fail.
void SetParam(Ofx::ImageEffect::Instance& effect, const std::string& assignment) {
    // Splits at the first equals sign, so a value may contain further ones but a label may not:
    // "Blur Model=Shutter" gives "Blur Model" and "Shutter".
    const auto eq = assignment.find('=');
    if (eq == std::string::npos) throw Fail("--set takes LABEL=VALUE: " + assignment);
    const std::string label = assignment.substr(0, eq), value = assignment.substr(eq + 1);
    for (const auto& [name, param] : effect.getParams()) {
        if (param->getLabel() != label) continue;
        if (auto* d = dynamic_cast<Ofx::Param::DoubleInstance*>(param)) {
            d->set(std::stod(value));
        } else if (auto* c = dynamic_cast<Ofx::Param::ChoiceInstance*>(param)) {
            const Ofx::Property::Set& p = param->getProperties();
            // A choice is stored as its position among the options, counted from 0, so the text is
            // looked up first. -1 marks no match, and the comparison is exact, including case.
            int chosen = -1;
            for (int i = 0; i < p.getDimension(kOfxParamPropChoiceOption); ++i) {
                if (p.getStringProperty(kOfxParamPropChoiceOption, i) == value) chosen = i;
            }
            if (chosen < 0) throw Fail("\"" + label + "\" has no choice \"" + value + "\"");
            c->set(chosen);
        } else if (auto* b = dynamic_cast<Ofx::Param::BooleanInstance*>(param)) {
            // Just the word "on" switches a checkbox on; other text, "yes" and "1" included,
            // switches it off.
            b->set(value == "on");
        } else if (auto* i = dynamic_cast<Ofx::Param::IntegerInstance*>(param)) {
            i->set(std::stoi(value));
        }
        // As a host tells the effect of a user's edit.
        if (!Done(effect.paramInstanceChangedAction(name, kOfxChangeUserEdited, 0.0, {1.0, 1.0}))) {
            throw Fail("the instance-changed action failed for \"" + label + "\"");
        }
        return;
    }
    throw Fail("the effect has no parameter labelled \"" + label + "\"");
}

// One line a parameter in declaration order: label, type, default, valid
// range, whether it is enabled, and a choice parameter's options.
void Describe(Ofx::ImageEffect::Instance& effect) {
    // The list keeps declaration order, whereas the map SetParam searches is keyed by name.
    for (Ofx::Param::Instance* param : effect.getParamList()) {
        const Ofx::Property::Set& p = param->getProperties();
        const std::string& type = param->getType();
        std::string line = param->getLabel();
        line += '\t';
        line += type;
        if (type == kOfxParamTypeDouble) {
            char text[96];
            // Seventeen significant digits identify a double exactly, so equal text means equal
            // values. Each number needs at most 24 characters; three of them with their tabs and
            // the final null come to 76, within the 96 available.
            std::snprintf(text, sizeof(text), "\t%.17g\t%.17g\t%.17g", p.getDoubleProperty(kOfxParamPropDefault),
                          p.getDoubleProperty(kOfxParamPropMin), p.getDoubleProperty(kOfxParamPropMax));
            line += text;
        } else if (type == kOfxParamTypeChoice || type == kOfxParamTypeBoolean || type == kOfxParamTypeInteger) {
            line += '\t';
            // Read from the declared default and not from the value that the parameter now holds.
            // For a choice it is the option's position from 0, for a checkbox 0 or 1.
            line += std::to_string(p.getIntProperty(kOfxParamPropDefault));
        }
        line += '\t';
        line += p.getIntProperty(kOfxParamPropEnabled) != 0 ? "enabled" : "greyed";
        // The type test sits in the loop condition, so other types add nothing. A tab comes before
        // the first option and a bar before the rest: Smear and Shutter are listed as
        // "Smear|Shutter".
        for (int i = 0; type == kOfxParamTypeChoice && i < p.getDimension(kOfxParamPropChoiceOption); ++i) {
            line += i == 0 ? '\t' : '|';
            line += p.getStringProperty(kOfxParamPropChoiceOption, i);
        }
        std::printf("%s\n", line.c_str());
    }
}


// Parses the options, loads the images, finds the plug-in, sets up an instance, then either lists
// its parameters or renders and saves. The order matters: parameters are set before clip
// preferences are asked for, so the effect answers with the final settings.
int Run(int argc, char** argv) {
    if (argc < 3) throw Fail("usage: tessaroon_ofx_driver PLUGIN_DIR SOURCE -o OUT [options]");
    const std::string pluginDir = argv[1];
    // Keyed by clip name, so these names must match the ones the effect declares. A repeated file
    // option replaces the earlier path, while repeated --set options are kept and applied in turn.
    std::map<std::string, std::string> files{{kOfxImageEffectSimpleSourceClipName, argv[2]}};
    std::string out, context = kOfxImageEffectContextGeneral;
    std::vector<std::string> sets;
    int bits = 32, columns = 1, rows = 1;
    bool describe = false;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        // Each option takes exactly one value, which is why --describe is followed by "yes".
        if (i + 1 >= argc) throw Fail(a + " needs a value");
        const std::string v = argv[++i];
        if (a == "-o") out = v;
        else if (a == "--vectors") files["Vectors"] = v;
        else if (a == "--depth") files["Depth"] = v;
        else if (a == "--bits") bits = std::stoi(v);
        else if (a == "--set") sets.push_back(v);
        else if (a == "--describe") describe = v == "yes";
        else if (a == "--tiles") std::sscanf(v.c_str(), "%dx%d", &columns, &rows);
        else if (a == "--context") context = v == "filter" ? kOfxImageEffectContextFilter : kOfxImageEffectContextGeneral;
        else throw Fail("unknown option " + a);
    }
    std::unique_ptr<cli::ImageCodec> codec = cli::MakeImageCodec({});
    const PF_PixelFormat format = cli::FormatForBits(bits);
    // Owns the pixels that frame.inputs and the clips point to. Being declared before the effect,
    // the list is destroyed after it, even when an exception leaves Run early.
    std::vector<std::unique_ptr<host::HostWorld>> worlds;
    Frame frame;
    frame.bits = bits;
    for (const auto& [clip, path] : files) {
        worlds.push_back(cli::LoadWorld(*codec, path, {}, format));
        frame.inputs[clip] = worlds.back().get();
    }
    const host::HostWorld& source = *frame.inputs[kOfxImageEffectSimpleSourceClipName];
    // The source's size becomes the region of definition for every clip, the output included.
    frame.rod = {0, 0, source.width(), source.height()};

    Host host(frame);
    Ofx::ImageEffect::PluginCache effects(host);
    // The image-effect cache has to be registered before the scan, which hands it the plug-ins it
    // finds; the folder must likewise be on the path by then. Looking up by identifier works once
    // both are done.
    effects.registerInCache(*Ofx::PluginCache::getPluginCache());
    Ofx::PluginCache::getPluginCache()->addFileToPath(pluginDir);
    Ofx::PluginCache::getPluginCache()->scanPluginFiles();
    Ofx::ImageEffect::ImageEffectPlugin* plugin = effects.getPluginById("com.tessaroon.vectorblur");
    if (plugin == nullptr) throw Fail("no com.tessaroon.vectorblur in " + pluginDir);
    std::unique_ptr<Ofx::ImageEffect::Instance> effect(plugin->createInstance(context, nullptr));
    if (!effect) throw Fail("the effect cannot be made in the " + context + " context");
    if (!Done(effect->createInstanceAction())) throw Fail("the create-instance action failed");
    for (const std::string& s : sets) SetParam(*effect, s);
    if (!effect->getClipPreferences()) throw Fail("the clip preferences action failed");
    if (describe) {
        Describe(*effect);
        // The instance goes first because destroying it still calls into the plug-in, whose binary
        // clearing the cache unloads.
        effect.reset();
        Ofx::PluginCache::clearPluginCache();
        return 0;
    }

    const OfxPointD scale{1.0, 1.0};
    // One begin and end pair encloses the renders of all tiles: frame 0 to frame 0 in steps of 1,
    // at full scale.
    if (!Done(effect->beginRenderAction(0, 0, 1, false, scale, true, false))) {
        throw Fail("the begin-render action failed");
    }
    const int width = frame.rod.x2, height = frame.rod.y2;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Multiplying before dividing makes neighbouring tiles share their edges, so no pixel
            // is missed or rendered twice even when the size does not divide evenly. A width of
            // 100 in 3 columns gives edges at 0, 33, 66 and 100.
            const OfxRectI tile{width * c / columns, height * r / rows, width * (c + 1) / columns,
                                height * (r + 1) / rows};
            std::map<Ofx::ImageEffect::ClipInstance*, OfxRectD> rois;
            const OfxRectD window{double(tile.x1), double(tile.y1), double(tile.x2), double(tile.y2)};
            if (!Done(effect->getRegionOfInterestAction(0, scale, window, rois))) {
                throw Fail("the regions-of-interest action failed");
            }
            // The cast holds because newClipInstance makes nothing but Clip objects. Regions must
            // be stored before the render action, during which the effect fetches its images; a
            // clip left out of `rois` keeps the region it had.
            for (const auto& [clip, roi] : rois) static_cast<Clip*>(clip)->setRegionOfInterest(roi);
            const OfxStatus st = effect->renderAction(0, kOfxImageFieldNone, tile, scale, true, false, false);
            // Stricter than Done: a default reply, acceptable for the other actions, would here
            // mean that the tile was not rendered.
            if (st != kOfxStatOK) throw Fail("the render action failed with status " + std::to_string(st));
        }
    }
    effect->endRenderAction(0, 0, 1, false, scale, true, false);

    auto* output = static_cast<Clip*>(effect->getClip(kOfxImageEffectOutputClipName));
    if (output == nullptr || output->output() == nullptr) throw Fail("the effect fetched no output image");
    host::HostWorld result(width, height, format);
    // Must come before the effect is reset, since the output image belongs to its clip and goes
    // with it.
    output->output()->ToWorld(result, frame.rod);
    cli::SaveWorld(*codec, result, out);
    effect.reset();
    Ofx::PluginCache::clearPluginCache();
    return 0;
}

}  // namespace tessaroon::ofxdriver

int main(int argc, char** argv) {
    try {
        return tessaroon::ofxdriver::Run(argc, argv);
    } catch (const std::exception& e) {
        // Tests read the exit status to tell success from failure, and the text on standard error
        // gives the cause.
        std::fprintf(stderr, "tessaroon_ofx_driver: %s\n", e.what());
        return 1;
    }
}
