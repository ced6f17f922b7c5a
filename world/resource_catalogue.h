#pragma once
// The resource files actually on disk, by kind, scanned once per run from the six resource folders
// (path_sound, path_texture, path_model, path_particle, path_obstacle, path_land_type) and their
// sub-folders. Loading a level compares its required list with the catalogue; the start-level mode and the
// editor load every obstacle description and land type it names.
#include "world/resource_list.h"

// The catalogue, built at the first call (and at the first call after a reset).
CResourceList& GetResourceCatalogue();

// Tests only: the next call scans the folders again.
void ResetResourceCatalogueForTests();
