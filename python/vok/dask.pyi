from os import PathLike
from typing import Any, Iterable, Union

import dask.bag

Path = Union[str, bytes, PathLike[str], PathLike[bytes]]

def question_count(path: Path, keep_going: bool = ...) -> int: ...
def solve_files(
    paths_or_glob: Union[Path, Iterable[Path]],
    client: Any = ...,
    *,
    partition_size: int = ...,
    keep_going: bool = ...,
    steps: bool = ...,
    redundancy: int = ...,
    min_givens: int = ...,
    time_limit: int = ...,
) -> dask.bag.Bag: ...
