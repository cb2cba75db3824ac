/* SPDX-License-Identifier: MIT */
/* KVRNimage's exports and shared types: the header hosts include,
 * <KVRNimage/KVRNimage.h>. It is KVRNimage/frame/KVRNimage.h, which keeps
 * working under that path too. */
#include "KVRNimage/frame/KVRNimage.h"
