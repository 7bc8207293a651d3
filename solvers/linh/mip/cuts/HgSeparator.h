#pragma once
// HgSeparator: base of the cut separators of the separation round. `run`
// counts the call, brackets `separateLpSolution` with the separator's timing
// clock and adds the growth of the cut pool's live cut count to the number of
// cuts found.

namespace linh {

class HgMipSolver;
class HgLpRelaxation;
class HgLpAggregator;
class HgTransformedLp;
class HgCutPool;

// Names of the separation steps; also the keys of the separation clocks.
inline constexpr const char* kImplboundSepaString = "Separation: Implied bounds";
inline constexpr const char* kCliqueSepaString = "Separation: Clique";
inline constexpr const char* kTableauSepaString = "Separation: Tableau";
inline constexpr const char* kPathAggrSepaString = "Separation: Path aggregation";
inline constexpr const char* kModKSepaString = "Separation: Mod-k";

class HgSeparator {
public:
    HgSeparator(const HgMipSolver& mipsolver, const char* name);
    virtual ~HgSeparator() = default;

    virtual void separateLpSolution(HgLpRelaxation& lpRelaxation, HgLpAggregator& lpAggregator,
                                    HgTransformedLp& transLp, HgCutPool& cutpool) = 0;

    void run(HgLpRelaxation& lpRelaxation, HgLpAggregator& lpAggregator, HgTransformedLp& transLp, HgCutPool& cutpool);

    int getNumCutsFound() const { return cutsFound; }
    int getNumCalls() const { return callCount; }
    int getClockIndex() const { return clockIndex; }

protected:
    const HgMipSolver& mipsolver;

private:
    const char* name_;
    int cutsFound = 0;
    int callCount = 0;
    int clockIndex = -1;
};

}  // namespace linh
