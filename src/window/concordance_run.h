#pragma once
// Pieces the concordance worker's runs share, over a data folder and over
// a shelf: the index of a target, the characters per layer kept for the
// run's life, and the keyword as typed that gives the pane's search again.
#include "concordance/layer_sizes.h"
#include "window/concordance_worker.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

namespace vesk {

class CFileList;

namespace concordance_run {

int IndexTypeOfTarget(std::int32_t target);

// The characters per layer of a data folder, worked out at the first use in
// this run and kept: every window after the first has them at once.
std::shared_ptr<const LayerSizes> SharedLayerSizes(const std::filesystem::path& folder, const CFileList& pages,
                                                   const std::atomic<bool>& cancelled);

std::u16string TypedKeyword(const ConcordanceRequest& request);

} // namespace concordance_run
} // namespace vesk
