// The host effect interface as Tessaroon uses it: commands, codes, flags,
// worlds, parameter definitions, in-data, out-data and callbacks.
//
// Written for this project; the layouts are our own. Host and module include
// this one header, so they agree on every record by construction. Integer
// widths are fixed so that the Windows (LLP64) and Linux (LP64) builds agree.
#pragma once

#include <cstdint>

extern "C" {

typedef int32_t A_long;
typedef uint32_t A_u_long;
typedef int16_t A_short;
typedef uint16_t A_u_short;
typedef char A_char;
typedef uint8_t A_Boolean;

typedef A_long PF_Err;
typedef A_long PF_Cmd;
typedef A_long PF_ParamIndex;
typedef A_u_long PF_PixelFormat;

// Opaque references the host hands out and takes back.
typedef struct PF_ProgressInfo* PF_ProgPtr;
typedef struct PF_HandleRecord* PF_Handle;

// ---- Command selectors -------------------------------------------------------
enum {
    PF_Cmd_ABOUT = 0,
    PF_Cmd_GLOBAL_SETUP = 1,
    PF_Cmd_GLOBAL_SETDOWN = 2,
    PF_Cmd_PARAMS_SETUP = 4,
    PF_Cmd_RENDER = 11,
    PF_Cmd_USER_CHANGED_PARAM = 13,
    PF_Cmd_UPDATE_PARAMS_UI = 14,
    PF_Cmd_SMART_PRE_RENDER = 23,
    PF_Cmd_SMART_RENDER = 24,
    PF_Cmd_SMART_RENDER_GPU = 31,
    PF_Cmd_GPU_DEVICE_SETUP = 32,
    PF_Cmd_GPU_DEVICE_SETDOWN = 33,
};

// ---- Error codes ---------------------------------------------------------------
enum {
    PF_Err_NONE = 0,
    PF_Err_OUT_OF_MEMORY = 4,
    PF_Err_INTERNAL_STRUCT_DAMAGED = 512,
    PF_Err_UNRECOGNIZED_PARAM_TYPE = 514,
    PF_Err_BAD_CALLBACK_PARAM = 516,
    PF_Interrupt_CANCEL = 517,
};

// ---- Out-flags ---------------------------------------------------------------
enum : A_long {
    PF_OutFlag_NONE = 0,
    PF_OutFlag_NON_PARAM_VARY = 1 << 2,
    PF_OutFlag_DISPLAY_ERROR_MESSAGE = 1 << 8,
    PF_OutFlag_PIX_INDEPENDENT = 1 << 10,
    PF_OutFlag_DEEP_COLOR_AWARE = 1 << 25,
    PF_OutFlag_SEND_UPDATE_PARAMS_UI = 1 << 26,
};

enum : A_long {
    PF_OutFlag2_NONE = 0,
    PF_OutFlag2_SUPPORTS_SMART_RENDER = 1 << 10,
    PF_OutFlag2_FLOAT_COLOR_AWARE = 1 << 12,
    PF_OutFlag2_SUPPORTS_GPU_RENDER_F32 = 1 << 25,
    PF_OutFlag2_SUPPORTS_THREADED_RENDERING = 1 << 27,
};

// ---- Parameter types and flags ---------------------------------------------
typedef A_long PF_ParamType;
enum {
    PF_Param_LAYER = 0,
    PF_Param_SLIDER = 1,
    PF_Param_CHECKBOX = 4,
    PF_Param_POPUP = 7,
    PF_Param_FLOAT_SLIDER = 10,
    PF_Param_GROUP_START = 13,
    PF_Param_GROUP_END = 14,
};

typedef A_long PF_ParamUIFlags;
enum {
    PF_PUI_NONE = 0,
    PF_PUI_DISABLED = 1 << 5,
    PF_PUI_INVISIBLE = 1 << 9,
};

typedef A_long PF_ParamFlags;
enum {
    PF_ParamFlag_NONE = 0,
    PF_ParamFlag_START_COLLAPSED = 1 << 5,
    PF_ParamFlag_SUPERVISE = 1 << 6,
};

enum { PF_LayerDefault_NONE = 0 };
enum { PF_MAX_EFFECT_PARAM_NAME_LEN = 31 };  // plus the terminator: 32 bytes

// ---- Rectangles and worlds -------------------------------------------------
typedef struct PF_LRect {
    A_long left, top, right, bottom;
} PF_LRect;
typedef PF_LRect PF_Rect;

enum : PF_PixelFormat {
    PF_PixelFormat_ARGB32 = 0x62677261,   // "argb"
    PF_PixelFormat_ARGB64 = 0x36316561,   // "ae16"
    PF_PixelFormat_ARGB128 = 0x32336561,  // "ae32"
    PF_PixelFormat_INVALID = 0x44494156,  // "VAID"
};

typedef struct PF_EffectWorld {
    A_long world_flags;
    A_char* data;  // null: the world has no pixels
    A_long rowbytes;
    A_long width;
    A_long height;
    PF_LRect extent_hint;
    A_long origin_x;
    A_long origin_y;
    void* platform_ref;  // host-private
} PF_EffectWorld;
typedef PF_EffectWorld PF_LayerDef;

// ---- Parameter definitions -------------------------------------------------
typedef struct PF_SliderDef {
    A_long value;
    A_char value_str[32];
    A_char value_desc[32];
    A_long valid_min, valid_max;
    A_long slider_min, slider_max;
    A_long dephault;
} PF_SliderDef;

typedef struct PF_FloatSliderDef {
    double value;
    double phase;
    A_char value_desc[32];
    float valid_min, valid_max;
    float slider_min, slider_max;
    double dephault;
    A_short precision;
    A_short display_flags;
    A_u_long fs_flags;
    float curve_tolerance;
} PF_FloatSliderDef;

typedef struct PF_CheckBoxDef {
    A_long value;
    A_long dephault;
    const A_char* nameptr;
} PF_CheckBoxDef;

typedef struct PF_PopupDef {
    A_long value;
    A_short num_choices;
    A_short dephault;
    const A_char* namesptr;  // "|"-separated, choice 1 first
} PF_PopupDef;

typedef struct PF_LayerParamDef {
    PF_LayerDef world;  // data is null while no layer is chosen
    A_long dephault;
} PF_LayerParamDef;

typedef union PF_ParamDefUnion {
    PF_LayerParamDef ld;
    PF_SliderDef sd;
    PF_FloatSliderDef fs_d;
    PF_CheckBoxDef bd;
    PF_PopupDef pd;
} PF_ParamDefUnion;

typedef struct PF_ParamDef {
    A_long id;
    PF_ParamUIFlags ui_flags;
    PF_ParamType param_type;
    A_char name[32];
    PF_ParamFlags flags;
    PF_ParamDefUnion u;
} PF_ParamDef;

typedef PF_ParamDef** PF_ParamList;

// ---- Callbacks -----------------------------------------------------------------
typedef struct PF_InteractCallbacks {
    PF_Err (*checkout_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time,
                             A_long time_step, A_u_long time_scale, PF_ParamDef* param);
    PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
    PF_Err (*add_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDef* def);
    PF_Err (*abort)(PF_ProgPtr effect_ref);
    PF_Err (*progress)(PF_ProgPtr effect_ref, A_long current, A_long total);
} PF_InteractCallbacks;

typedef struct PF_UtilCallbacks {
    PF_Handle (*host_new_handle)(uint64_t size);
    void* (*host_lock_handle)(PF_Handle handle);
    void (*host_unlock_handle)(PF_Handle handle);
    void (*host_dispose_handle)(PF_Handle handle);
    PF_Err (*copy)(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst,
                   PF_Rect* src_r, PF_Rect* dst_r);
    A_long (*sprintf)(A_char* buffer, const A_char* format, ...);
} PF_UtilCallbacks;

struct SPBasicSuite;

typedef struct PF_InData {
    PF_InteractCallbacks inter;
    PF_UtilCallbacks* utils;
    PF_ProgPtr effect_ref;
    const struct SPBasicSuite* pica_basicP;
    A_long version_major;
    A_long version_minor;
    A_long current_time;
    A_long time_step;
    A_long total_time;
    A_u_long time_scale;
    A_long width;
    A_long height;
} PF_InData;

enum { PF_MAX_RETURN_MSG_LEN = 256 };

typedef struct PF_OutData {
    A_u_long my_version;
    A_char name[32];
    void* global_data;
    A_long num_params;
    void* sequence_data;
    A_long flat_sdata_size;
    void* frame_data;
    A_char return_msg[PF_MAX_RETURN_MSG_LEN];
    A_long out_flags;
    A_long out_flags2;
} PF_OutData;

// ---- Extra records -------------------------------------------------------------
typedef struct PF_UserChangedParamExtra {
    PF_ParamIndex param_index;
} PF_UserChangedParamExtra;

typedef A_long PF_GPU_Framework;
enum {
    PF_GPU_Framework_NONE = 0,
    PF_GPU_Framework_OPENCL = 1,
    PF_GPU_Framework_METAL = 2,
    PF_GPU_Framework_CUDA = 3,
};

typedef struct PF_RenderRequest {
    PF_LRect rect;
    A_long field;
    A_long channel_mask;
    A_Boolean preserve_rgb_of_zero_alpha;
    A_char unused[3];
    A_long reserved[4];
} PF_RenderRequest;

typedef struct PF_CheckoutResult {
    PF_LRect result_rect;
    PF_LRect max_result_rect;
    double par;
    A_long solid;
    A_long reserved;
    A_long ref_width;
    A_long ref_height;
} PF_CheckoutResult;

enum { PF_RenderOutputFlag_GPU_RENDER_POSSIBLE = 1 << 1 };

typedef void (*PF_DeletePreRenderDataFunc)(void* pre_render_data);

typedef struct PF_PreRenderInput {
    PF_RenderRequest output_request;
    A_short bitdepth;
    const void* gpu_data;
    PF_GPU_Framework what_gpu;
    A_u_long device_index;
} PF_PreRenderInput;

typedef struct PF_PreRenderOutput {
    PF_LRect result_rect;
    PF_LRect max_result_rect;
    A_Boolean solid;
    A_u_short flags;
    void* pre_render_data;
    PF_DeletePreRenderDataFunc delete_pre_render_data_func;
} PF_PreRenderOutput;

typedef struct PF_PreRenderCallbacks {
    PF_Err (*checkout_layer)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long checkout_id,
                             const PF_RenderRequest* req, A_long what_time, A_long time_step,
                             A_u_long time_scale, PF_CheckoutResult* result);
} PF_PreRenderCallbacks;

typedef struct PF_PreRenderExtra {
    PF_PreRenderInput* input;
    PF_PreRenderOutput* output;
    PF_PreRenderCallbacks* cb;
} PF_PreRenderExtra;

typedef struct PF_SmartRenderInput {
    PF_RenderRequest output_request;
    A_short bitdepth;
    void* pre_render_data;
    const void* gpu_data;
    PF_GPU_Framework what_gpu;
    A_u_long device_index;
} PF_SmartRenderInput;

typedef struct PF_SmartRenderCallbacks {
    PF_Err (*checkout_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_id,
                                    PF_EffectWorld** pixels);
    PF_Err (*checkin_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_id);
    PF_Err (*checkout_output)(PF_ProgPtr effect_ref, PF_EffectWorld** output);
} PF_SmartRenderCallbacks;

typedef struct PF_SmartRenderExtra {
    PF_SmartRenderInput* input;
    PF_SmartRenderCallbacks* cb;
} PF_SmartRenderExtra;

typedef struct PF_GPUDeviceInfo {
    PF_GPU_Framework device_framework;
    A_Boolean compatibleB;
    void* platformPV;
    void* devicePV;
    void* contextPV;
    void* command_queuePV;
} PF_GPUDeviceInfo;

typedef struct PF_GPUDeviceSetupInput {
    PF_GPU_Framework what_gpu;
    A_u_long device_index;
} PF_GPUDeviceSetupInput;

typedef struct PF_GPUDeviceSetupOutput {
    void* gpu_data;
} PF_GPUDeviceSetupOutput;

typedef struct PF_GPUDeviceSetupExtra {
    PF_GPUDeviceSetupInput* input;
    PF_GPUDeviceSetupOutput* output;
} PF_GPUDeviceSetupExtra;

typedef struct PF_GPUDeviceSetdownInput {
    void* gpu_data;
    PF_GPU_Framework what_gpu;
    A_u_long device_index;
} PF_GPUDeviceSetdownInput;

typedef struct PF_GPUDeviceSetdownExtra {
    PF_GPUDeviceSetdownInput* input;
} PF_GPUDeviceSetdownExtra;

// ---- Module entry points -------------------------------------------------------
typedef PF_Err (*PF_EffectMainFunc)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                    PF_ParamDef* params[], PF_LayerDef* output, void* extra);

typedef void* PF_PluginDataPtr;
typedef PF_Err (*PF_PluginDataCB2)(PF_PluginDataPtr in_ptr, const A_char* name,
                                   const A_char* match_name, const A_char* category,
                                   const A_char* entry_point_name, A_long kind,
                                   A_long api_version_major, A_long api_version_minor,
                                   A_long reserved_info, const A_char* support_url);
typedef PF_Err (*PF_PluginDataEntryFunction2Func)(PF_PluginDataPtr in_ptr,
                                                  PF_PluginDataCB2 callback,
                                                  const struct SPBasicSuite* basic_suite,
                                                  const A_char* host_name,
                                                  const A_char* host_version);

}  // extern "C"
