#pragma once
// plps::CompressListener: told of every renumbering of the problem's rows and
// columns (index i goes to map[i], -1 for a removed one), so that objects
// keeping indices across rounds can follow.

#include <vector>

namespace plps {

class CompressListener {
public:
    virtual ~CompressListener() = default;
    virtual void compress(const std::vector<int>& rowMap, const std::vector<int>& colMap) = 0;
};

}  // namespace plps
