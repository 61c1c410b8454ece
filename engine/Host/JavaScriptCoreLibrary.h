#pragma once
// JavaScriptCore, loaded when the first script needs it.
//
// Most runs of the program never run JavaScript, and linking the library at
// load time made every start pay for relocating it and its GLib dependencies
// (several times the rest of the program's start). So nothing links it: the
// C API functions the runtime calls are looked up in the shared library the
// first time a script runs, and a machine without it can do everything else.
//
// Include this header only from the files that run scripts: it brings in the
// JavaScriptCore headers.

#include <JavaScriptCore/JavaScript.h>

#include <string>

namespace zorva {

// Called by JavaScriptCore's watchdog on the script thread once the script has
// used the time limit; true ends the script. Exported by JavaScriptCore but
// declared only in its private headers.
using JSShouldTerminateCallback = bool (*)(JSContextRef ctx, void* context);

struct JavaScriptCoreLibrary {
    // The C API functions the runtime uses, named as in JavaScriptCore.
    decltype(&::JSClassCreate) JSClassCreate = nullptr;
    decltype(&::JSContextGetGlobalObject) JSContextGetGlobalObject = nullptr;
    decltype(&::JSContextGetGroup) JSContextGetGroup = nullptr;
    decltype(&::JSEvaluateScript) JSEvaluateScript = nullptr;
    decltype(&::JSGarbageCollect) JSGarbageCollect = nullptr;
    decltype(&::JSGlobalContextCreate) JSGlobalContextCreate = nullptr;
    decltype(&::JSObjectCallAsFunction) JSObjectCallAsFunction = nullptr;
    decltype(&::JSObjectGetPrivate) JSObjectGetPrivate = nullptr;
    decltype(&::JSObjectGetProperty) JSObjectGetProperty = nullptr;
    decltype(&::JSObjectIsFunction) JSObjectIsFunction = nullptr;
    decltype(&::JSObjectMake) JSObjectMake = nullptr;
    decltype(&::JSObjectMakeError) JSObjectMakeError = nullptr;
    decltype(&::JSObjectSetProperty) JSObjectSetProperty = nullptr;
    decltype(&::JSStringCreateWithUTF8CString) JSStringCreateWithUTF8CString = nullptr;
    decltype(&::JSStringGetMaximumUTF8CStringSize) JSStringGetMaximumUTF8CStringSize = nullptr;
    decltype(&::JSStringGetUTF8CString) JSStringGetUTF8CString = nullptr;
    decltype(&::JSStringRelease) JSStringRelease = nullptr;
    decltype(&::JSValueCreateJSONString) JSValueCreateJSONString = nullptr;
    decltype(&::JSValueIsNumber) JSValueIsNumber = nullptr;
    decltype(&::JSValueIsObject) JSValueIsObject = nullptr;
    decltype(&::JSValueMakeFromJSONString) JSValueMakeFromJSONString = nullptr;
    decltype(&::JSValueMakeNull) JSValueMakeNull = nullptr;
    decltype(&::JSValueMakeString) JSValueMakeString = nullptr;
    decltype(&::JSValueMakeUndefined) JSValueMakeUndefined = nullptr;
    decltype(&::JSValueProtect) JSValueProtect = nullptr;
    decltype(&::JSValueToNumber) JSValueToNumber = nullptr;
    decltype(&::JSValueToObject) JSValueToObject = nullptr;
    decltype(&::JSValueToStringCopy) JSValueToStringCopy = nullptr;
    decltype(&::JSValueUnprotect) JSValueUnprotect = nullptr;
    // Sets the time limit of a context group; `limit` in seconds of the script
    // thread's processor time.
    void (*JSContextGroupSetExecutionTimeLimit)(JSContextGroupRef group, double limit,
                                                JSShouldTerminateCallback callback, void* context) = nullptr;

    // The library the program was built against, loaded once per process.
    // Throws JSError "JavaScript is not available: " + the reason when it
    // cannot be loaded or lacks a function.
    static const JavaScriptCoreLibrary& get();
    // Loads the library at `file` (a path, or a name the dynamic loader
    // searches for). Throws as get() does.
    static JavaScriptCoreLibrary open(const std::string& file);
};

}  // namespace zorva
