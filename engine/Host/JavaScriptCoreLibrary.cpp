#include "engine/Host/JavaScriptCoreLibrary.h"

#include "engine/Host/JSRuntime.h"

#include <dlfcn.h>

#include <mutex>
#include <optional>

#ifndef ZORVA_JAVASCRIPTCORE_LIBRARY
#error "ZORVA_JAVASCRIPTCORE_LIBRARY names the JavaScriptCore shared library (set by engine/CMakeLists.txt)"
#endif

namespace zorva {

namespace {

[[noreturn]] void javaScriptUnavailable(const std::string& reason) {
    throw JSError("JavaScript is not available: " + reason);
}

template <class Function>
void bindJavaScriptCoreFunction(void* handle, const std::string& file, const char* name, Function& slot) {
    void* address = dlsym(handle, name);
    if (!address) javaScriptUnavailable(std::string(name) + " is missing from " + file);
    slot = reinterpret_cast<Function>(address);
}

}  // namespace

JavaScriptCoreLibrary JavaScriptCoreLibrary::open(const std::string& file) {
    // Never closed: the library keeps threads and caches for the process.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        javaScriptUnavailable(why ? std::string(why) : file + " cannot be loaded");
    }
    JavaScriptCoreLibrary api;
    auto bind = [&](const char* name, auto& slot) { bindJavaScriptCoreFunction(handle, file, name, slot); };
    bind("JSClassCreate", api.JSClassCreate);
    bind("JSContextGetGlobalObject", api.JSContextGetGlobalObject);
    bind("JSContextGetGroup", api.JSContextGetGroup);
    bind("JSEvaluateScript", api.JSEvaluateScript);
    bind("JSGarbageCollect", api.JSGarbageCollect);
    bind("JSGlobalContextCreate", api.JSGlobalContextCreate);
    bind("JSObjectCallAsFunction", api.JSObjectCallAsFunction);
    bind("JSObjectGetPrivate", api.JSObjectGetPrivate);
    bind("JSObjectGetProperty", api.JSObjectGetProperty);
    bind("JSObjectIsFunction", api.JSObjectIsFunction);
    bind("JSObjectMake", api.JSObjectMake);
    bind("JSObjectMakeError", api.JSObjectMakeError);
    bind("JSObjectSetProperty", api.JSObjectSetProperty);
    bind("JSStringCreateWithUTF8CString", api.JSStringCreateWithUTF8CString);
    bind("JSStringGetMaximumUTF8CStringSize", api.JSStringGetMaximumUTF8CStringSize);
    bind("JSStringGetUTF8CString", api.JSStringGetUTF8CString);
    bind("JSStringRelease", api.JSStringRelease);
    bind("JSValueCreateJSONString", api.JSValueCreateJSONString);
    bind("JSValueIsNumber", api.JSValueIsNumber);
    bind("JSValueIsObject", api.JSValueIsObject);
    bind("JSValueMakeFromJSONString", api.JSValueMakeFromJSONString);
    bind("JSValueMakeNull", api.JSValueMakeNull);
    bind("JSValueMakeString", api.JSValueMakeString);
    bind("JSValueMakeUndefined", api.JSValueMakeUndefined);
    bind("JSValueProtect", api.JSValueProtect);
    bind("JSValueToNumber", api.JSValueToNumber);
    bind("JSValueToObject", api.JSValueToObject);
    bind("JSValueToStringCopy", api.JSValueToStringCopy);
    bind("JSValueUnprotect", api.JSValueUnprotect);
    bind("JSContextGroupSetExecutionTimeLimit", api.JSContextGroupSetExecutionTimeLimit);
    return api;
}

const JavaScriptCoreLibrary& JavaScriptCoreLibrary::get() {
    // Loaded on first use by whichever script thread comes first; a failure is
    // remembered, so every later script reports the same reason.
    static std::once_flag once;
    static std::optional<JavaScriptCoreLibrary> library;
    static std::string failure;
    std::call_once(once, [] {
        try {
            library = open(ZORVA_JAVASCRIPTCORE_LIBRARY);
        } catch (const JSError& e) {
            failure = e.what();
        }
    });
    if (!library) throw JSError(failure);
    return *library;
}

}  // namespace zorva
