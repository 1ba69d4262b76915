from os import PathLike
from typing import Any, Iterable, Iterator, Sequence, Union

Record = dict[str, Any]
QuestionLike = Union[str, bytes, Sequence[int], "Question"]

class Error(ValueError):
    message: str
    status: int
    position: int | None
    records: list[Record] | None
    def __init__(self, message: str, status: int = ...) -> None: ...

class Question:
    @property
    def values(self) -> tuple[int, ...]: ...
    @property
    def size(self) -> int | None: ...
    @property
    def box(self) -> int | None: ...
    @property
    def index(self) -> int: ...
    @property
    def line(self) -> int | None: ...
    @property
    def error(self) -> str | None: ...

def solve(
    question: QuestionLike,
    *,
    steps: bool = ...,
    redundancy: int = ...,
    min_givens: int = ...,
    time_limit: int = ...,
    keep_going: bool = ...,
) -> Record: ...
def solve_many(
    questions: Iterable[QuestionLike],
    jobs: int = ...,
    *,
    steps: bool = ...,
    redundancy: int = ...,
    min_givens: int = ...,
    time_limit: int = ...,
    keep_going: bool = ...,
) -> list[Record]: ...
def read(path_or_text: Union[str, bytes, PathLike[str], PathLike[bytes]], keep_going: bool = ...) -> Iterator[Question]: ...
def generate(count: int, level: int = ..., box: int = ..., symmetry: int = ..., seed: int | None = ...) -> list[Record]: ...
def processors() -> int: ...
