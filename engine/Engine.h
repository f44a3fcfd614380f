#pragma once

// Everything the app may use of the engine layer.

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/RefArray.h"
#include "engine/base/RefDictionary.h"
#include "engine/base/RefString.h"
#include "engine/base/RefVector.h"
#include "engine/base/Value.h"
#include "engine/base/WallClock.h"
#include "engine/services/Files.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/NotificationCentre.h"
#include "engine/services/SystemAudio.h"
