/*
 * Gives source files access to one shared, mutable class record per effect; extern only declares
 * each, so each record used needs exactly one definition.
 */
#pragma once

#include "BrisolaPlugin.h"

extern BrisolaClassRecord gColorFilterEffectClass;
extern BrisolaClassRecord gBrightnessEffectClass;
extern BrisolaClassRecord gContrastEffectClass;
extern BrisolaClassRecord gGrayscaleEffectClass;
extern BrisolaClassRecord gSepiaEffectClass;
extern BrisolaClassRecord gInvertEffectClass;
extern BrisolaClassRecord gBlendEffectClass;
