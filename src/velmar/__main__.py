"""``python -m velmar``: the ``velmar`` command."""

from velmar.cli import main

raise SystemExit(main())
