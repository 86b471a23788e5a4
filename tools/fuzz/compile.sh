# Sourced by the fuzz targets' run.sh: compiles each of `sources` into $out/obj with the
# fuzzing sanitizers (again only when the source or the newest of the `headers` globs is newer)
# and leaves the object files in `objects`. A target may add its own `extra_flags` (Qt's -fPIC).
CXX="${CXX:-clang++}"
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -I.
       ${extra_flags[@]+"${extra_flags[@]}"})
mkdir -p "$out/corpus" "$out/crashes" "$out/obj"
objects=()
# shellcheck disable=SC2068,SC2086
newest_header=$(ls -t ${headers[@]} | head -1)
for src in "${sources[@]}"; do
  obj="$out/obj/$(echo "$src" | tr / _).o"
  objects+=("$obj")
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ "$newest_header" -nt "$obj" ]; then
    "$CXX" "${flags[@]}" -c "$src" -o "$obj" &
  fi
done
wait
