# Sourced: which cross build Wine runs on this machine. Some virtual machines run 64-bit user code only
# (the kernel refuses every i386 program, Wine's 32-bit loader among them); there the tests, the benchmarks
# and scripts/run.sh use the 64-bit build of the same sources, run under wine64 alone.
ysl_runs_32bit() { /usr/lib/wine/wine --version >/dev/null 2>&1; }
# ysl_wine_tree BUILD: the tree under BUILD whose programs run here.
ysl_wine_tree() { if ysl_runs_32bit; then echo "$1/win32"; else echo "$1/win64"; fi; }
