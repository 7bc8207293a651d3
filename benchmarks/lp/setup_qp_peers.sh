#!/usr/bin/env bash
# The venv of the QP peers of lp/run_qp_bench.py (clarabel and piqp from the
# package index, with numpy and scipy), apart from the package's own venv:
#   bash benchmarks/lp/setup_qp_peers.sh [FOLDER]   (default build/qp_peers_venv)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
folder="${1:-$root/build/qp_peers_venv}"
python3 -m venv "$folder"
"$folder/bin/python" -m pip install -q clarabel piqp numpy scipy
"$folder/bin/python" -c "import clarabel, piqp; print('clarabel', clarabel.__version__, 'piqp', piqp.__version__)"
