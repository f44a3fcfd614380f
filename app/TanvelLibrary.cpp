// The shared library's own translation unit; the JNI shims (*Jni.cpp) join it.
#include "app/AppVersion.h"
