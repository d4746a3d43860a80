#pragma once

// Applies the stored window placement during the first show.
void RestorePlacement();
// Stores the window placement when the window is asked to close.
void SavePlacement();
