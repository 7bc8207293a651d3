// The public netlib LP and MIPLIB 3 files of the benchmark corpus read
// without error, with the counts of an independent fixed-column reading:
// constraint rows, columns, matrix non-zeros and objective non-zeros. (The
// MIPLIB headers agree, except that fixnet6's "*ROWS" counts its objective.)
// The files are gzip-compressed; they are unpacked into a scratch folder.
// No file draws a warning, except dcmulti, whose trailing IMPORTANCES
// section after ENDATA is an unknown tag that ends the reading.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/testing/gunzip.h"
#include "core/testing/corpus.h"
#include "formats/mps_parser.h"
#include "formats/tests/mps_test_env.h"

namespace {

// One table entry: a packed file and the four counts the parser's storage must show after reading
// it. The test loop compares them one by one, so an entry is complete only with all four numbers,
// in the order of the members below.
struct corpus_file {
    // Relative to the corpus root, with "lp/" or "mip/" in front; the test requires both folders
    // before it starts. The dcmulti exception compares this text literally, so renaming that entry
    // breaks the exception.
    const char* path;
    unsigned long long rows;
    unsigned long long columns;
    // Matrix entries without those of the objective, which are counted apart. For afiro that is 83
    // cells here and 5 in the next member, 88 values in all.
    unsigned long long cells;
    unsigned long long objective;
};

// A new file needs just a new entry here, since the loop takes each path, its scratch name and its
// expected counts from the table.
const corpus_file c_files[] = {
    {"lp/netlib_25fv47.mps.gz", 821, 1571, 10400, 727},
    {"lp/netlib_80bau3b.mps.gz", 2262, 9799, 21002, 8061},
    {"lp/netlib_adlittle.mps.gz", 56, 97, 383, 82},
    {"lp/netlib_afiro.mps.gz", 27, 32, 83, 5},
    {"lp/netlib_agg.mps.gz", 488, 163, 2410, 131},
    {"lp/netlib_agg2.mps.gz", 516, 302, 4284, 231},
    {"lp/netlib_agg3.mps.gz", 516, 302, 4300, 231},
    {"lp/netlib_bandm.mps.gz", 305, 472, 2494, 165},
    {"lp/netlib_beaconfd.mps.gz", 173, 262, 3375, 101},
    {"lp/netlib_blend.mps.gz", 74, 83, 491, 30},
    {"lp/netlib_bnl1.mps.gz", 643, 1175, 5121, 1008},
    {"lp/netlib_bnl2.mps.gz", 2324, 3489, 13999, 2125},
    {"lp/netlib_boeing1.mps.gz", 351, 384, 3485, 380},
    {"lp/netlib_boeing2.mps.gz", 166, 143, 1196, 143},
    {"lp/netlib_bore3d.mps.gz", 233, 315, 1429, 96},
    {"lp/netlib_brandy.mps.gz", 220, 249, 2148, 2},
    {"lp/netlib_capri.mps.gz", 271, 353, 1767, 19},
    {"lp/netlib_czprob.mps.gz", 929, 3523, 10669, 3504},
    {"lp/netlib_d2q06c.mps.gz", 2171, 5167, 32417, 3257},
    {"lp/netlib_degen2.mps.gz", 444, 534, 3978, 471},
    {"lp/netlib_degen3.mps.gz", 1503, 1818, 24646, 1584},
    {"lp/netlib_dfl001.mps.gz", 6071, 12230, 35632, 6241},
    {"lp/netlib_e226.mps.gz", 223, 282, 2578, 189},
    {"lp/netlib_etamacro.mps.gz", 400, 688, 2409, 80},
    {"lp/netlib_finnis.mps.gz", 497, 614, 2310, 404},
    {"lp/netlib_fit2p.mps.gz", 3000, 13525, 50284, 10500},
    {"lp/netlib_greenbea.mps.gz", 2392, 5405, 30877, 622},
    {"lp/netlib_grow7.mps.gz", 140, 301, 2612, 21},
    {"lp/netlib_israel.mps.gz", 174, 142, 2269, 89},
    {"lp/netlib_kb2.mps.gz", 43, 41, 286, 5},
    {"lp/netlib_lotfi.mps.gz", 153, 308, 1078, 8},
    {"lp/netlib_perold.mps.gz", 625, 1376, 6018, 8},
    {"lp/netlib_pilot4.mps.gz", 410, 1000, 5141, 4},
    {"lp/netlib_pilot87.mps.gz", 2030, 4883, 73152, 652},
    {"lp/netlib_recipe.mps.gz", 91, 180, 663, 89},
    {"lp/netlib_sc105.mps.gz", 105, 103, 280, 1},
    {"lp/netlib_sc205.mps.gz", 205, 203, 551, 1},
    {"lp/netlib_sc50a.mps.gz", 50, 48, 130, 1},
    {"lp/netlib_sc50b.mps.gz", 50, 48, 118, 1},
    {"lp/netlib_scagr25.mps.gz", 471, 500, 1554, 475},
    {"lp/netlib_scagr7.mps.gz", 129, 140, 420, 133},
    {"lp/netlib_scfxm1.mps.gz", 330, 457, 2589, 23},
    {"lp/netlib_scfxm2.mps.gz", 660, 914, 5183, 46},
    {"lp/netlib_scorpion.mps.gz", 388, 358, 1426, 282},
    {"lp/netlib_scsd1.mps.gz", 77, 760, 2388, 760},
    {"lp/netlib_scsd6.mps.gz", 147, 1350, 4316, 1350},
    {"lp/netlib_sctap1.mps.gz", 300, 480, 1692, 360},
    {"lp/netlib_share1b.mps.gz", 117, 225, 1151, 31},
    {"lp/netlib_share2b.mps.gz", 96, 79, 694, 36},
    {"lp/netlib_ship04s.mps.gz", 402, 1458, 4352, 1458},
    {"lp/netlib_ship08s.mps.gz", 778, 2387, 7114, 2387},
    {"lp/netlib_stair.mps.gz", 356, 467, 3856, 1},
    {"lp/netlib_standata.mps.gz", 359, 1075, 3031, 7},
    {"lp/netlib_stocfor1.mps.gz", 117, 111, 447, 27},
    {"lp/netlib_vtpbase.mps.gz", 198, 203, 908, 6},
    {"mip/miplib3_bell3a.mps.gz", 123, 133, 347, 94},
    {"mip/miplib3_bell5.mps.gz", 91, 104, 266, 74},
    {"mip/miplib3_blend2.mps.gz", 274, 353, 1409, 88},
    {"mip/miplib3_dcmulti.mps.gz", 290, 548, 1315, 518},
    {"mip/miplib3_egout.mps.gz", 98, 141, 282, 110},
    {"mip/miplib3_enigma.mps.gz", 21, 100, 289, 9},
    {"mip/miplib3_fiber.mps.gz", 363, 1298, 2944, 1254},
    {"mip/miplib3_fixnet6.mps.gz", 478, 878, 1756, 794},
    {"mip/miplib3_flugpl.mps.gz", 18, 18, 46, 18},
    {"mip/miplib3_gesa2.mps.gz", 1392, 1224, 5064, 936},
    {"mip/miplib3_gt2.mps.gz", 29, 188, 376, 92},
    {"mip/miplib3_khb05250.mps.gz", 101, 1350, 2700, 1273},
    {"mip/miplib3_l152lav.mps.gz", 97, 1989, 9922, 1989},
    {"mip/miplib3_lseu.mps.gz", 28, 89, 309, 85},
    {"mip/miplib3_misc03.mps.gz", 96, 160, 2053, 1},
    {"mip/miplib3_misc07.mps.gz", 212, 260, 8619, 1},
    {"mip/miplib3_mod008.mps.gz", 6, 319, 1243, 319},
    {"mip/miplib3_mod010.mps.gz", 146, 2655, 11203, 2655},
    {"mip/miplib3_p0033.mps.gz", 16, 33, 98, 33},
    {"mip/miplib3_p0201.mps.gz", 133, 201, 1923, 201},
    {"mip/miplib3_p0282.mps.gz", 241, 282, 1966, 282},
    {"mip/miplib3_p0548.mps.gz", 176, 548, 1711, 416},
    {"mip/miplib3_p2756.mps.gz", 755, 2756, 8937, 2166},
    {"mip/miplib3_qnet1.mps.gz", 503, 1541, 4622, 124},
    {"mip/miplib3_rgn.mps.gz", 24, 180, 460, 80},
    {"mip/miplib3_stein27.mps.gz", 118, 27, 378, 27},
    {"mip/miplib3_stein45.mps.gz", 331, 45, 1034, 45},
    {"mip/miplib3_vpm1.mps.gz", 234, 378, 749, 168},
    {"mip/miplib3_vpm2.mps.gz", 234, 378, 917, 168},
};

TEST(mps_corpus, every_netlib_and_miplib_file_reads_with_its_counts) {
    // Both folders are asked for before the loop, because the table mixes entries of the two.
    ZB_REQUIRE_CORPUS("lp");
    ZB_REQUIRE_CORPUS("mip");
    zb::testing::mps_env env;
    // One parser reads all the files in turn, so rows, columns or cells left over from one file
    // would show up as wrong counts in the next.
    zb::kova::mps_parser parser;
    for (const corpus_file& f : c_files) {
        SCOPED_TRACE(f.path);
        const std::string gz = zb::testing::corpus_path(f.path);
        // stem() takes off the last extension alone: "lp/netlib_afiro.mps.gz" becomes
        // "netlib_afiro.mps" in the scratch folder.
        const std::string mps = env.path(std::filesystem::path(f.path).stem().string());
        // Without the unpacked file there is nothing to compare, so a failure here ends the test,
        // and the entries behind it are not tried.
        ASSERT_TRUE(zb::testing::gunzip(gz, mps));
        // Emptied before each parse, so that the problems looked at below belong to this file and
        // not to an earlier one.
        env.log().reset();
        ASSERT_TRUE(parser.parse_file_data(mps));
        // Taken after the parse and anew for each file, as the storage belongs to the parser,
        // which fills it again on the next turn.
        const zb::lp::lp_storage& s = *parser.storage;
        // The four counts are expectations, not assertions: one wrong count still lets the others
        // be reported, which helps to tell a lost row from a lost cell.
        EXPECT_EQ(s.get_row_count(), f.rows);
        EXPECT_EQ(s.get_col_count(), f.columns);
        EXPECT_EQ(s.get_cell_count(), f.cells);
        EXPECT_EQ(s.calc_non_zero_objective_cell_count(), f.objective);
        for (const std::string& text : env.problems()) {
            // This file has a section of another kind after its ENDATA.
            if (text == "MPS file <" + mps +
                            ">: text follows ENDATA: the model ends at ENDATA, and the rest of the file is not read "
                            "(line 2298)" &&
                std::string(f.path) == "mip/miplib3_dcmulti.mps.gz") {
                // Passed over only if the whole text matches, with the scratch path and the line
                // number, and the entry is dcmulti; the same warning for another file is a
                // failure.
                continue;
            }
            ADD_FAILURE() << text;
        }
        // Removed at the end of each turn, so the scratch folder does not fill up with the
        // unpacked corpus.
        std::filesystem::remove(mps);
    }
}

}  // namespace
