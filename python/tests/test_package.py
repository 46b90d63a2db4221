"""The package as a user meets it: help() on everything, a type stub that names what
the package has, and the readings as a pandas DataFrame."""

import ast
import inspect
import os
import pydoc

import numpy
import pytest

import lumenrider51 as lr

STUB = os.path.join(os.path.dirname(lr.__file__), "__init__.pyi")


def public_members(cls):
    return {name: member for name, member in vars(cls).items()
            if not name.startswith("_") or name in ("__enter__", "__exit__")}


def documented_apart(member):
    """The context manager's two methods, and the attributes a class's docstring lists."""
    return inspect.ismemberdescriptor(member) or getattr(member, "__name__", "") in (
        "__enter__", "__exit__")


def test_everything_public_has_its_docstring_and_help_reads_well():
    undocumented = [name for name in lr.__all__ if not inspect.getdoc(getattr(lr, name))]
    for cls in (lr.Instrument, lr.Readings):
        undocumented += ["%s.%s" % (cls.__name__, name)
                         for name, member in public_members(cls).items()
                         if not documented_apart(member) and not inspect.getdoc(member)]
    assert undocumented == []
    page = pydoc.render_doc(lr.open, renderer=pydoc.plaintext)
    assert "open(serial=None)" in page and "the one whose serial" in page


def stub_signatures():
    """{name: [(parameter, keyword only)]} of the stub's functions and methods, and its
    classes, properties and attributes as None."""
    found = {}
    for node in ast.parse(open(STUB).read()).body:
        if isinstance(node, ast.ClassDef):
            found[node.name] = None
            for item in node.body:
                if isinstance(item, ast.AnnAssign):
                    found["%s.%s" % (node.name, item.target.id)] = None
                if isinstance(item, ast.FunctionDef):
                    decorators = [ast.unparse(d) for d in item.decorator_list]
                    key = "%s.%s" % (node.name, item.name)
                    found[key] = None if decorators else parameters_of(item.args)
        elif isinstance(node, ast.FunctionDef):
            found[node.name] = parameters_of(node.args)
    return found


def parameters_of(args):
    return ([(a.arg, False) for a in args.posonlyargs + args.args] +
            [(a.arg, True) for a in args.kwonlyargs])


def runtime_parameters(function):
    return [(p.name, p.kind == p.KEYWORD_ONLY)
            for p in inspect.signature(function).parameters.values()]


def test_the_stub_names_what_the_package_has_with_the_same_parameters():
    stub = stub_signatures()
    names = {name for name in stub if "." not in name}
    assert names == set(lr.__all__)
    for name, parameters in stub.items():
        owner, _, member = name.rpartition(".")
        if not owner:
            runtime = getattr(lr, name)
        elif parameters is None and owner == "Error":
            runtime = getattr(lr.Error("a message"), member)  # an attribute of the instance
        else:
            runtime = inspect.getattr_static(getattr(lr, owner), member)
        if parameters is not None:
            assert parameters == runtime_parameters(runtime), name
    for cls in (lr.Instrument, lr.Readings):
        missing = set(public_members(cls)) - {n.partition(".")[2] for n in stub
                                              if n.startswith(cls.__name__ + ".")}
        assert missing == set(), cls.__name__


def test_readings_as_a_dataframe_keep_their_index_and_show_no_stage_as_missing():
    pandas = pytest.importorskip("pandas")
    r = lr.Readings(values=numpy.array([20, 65535, 7], numpy.uint16),
                    stages=numpy.array([0, 0, -1], numpy.int8),
                    saturated=numpy.array([False, True, False]),
                    utc=numpy.array([0, 1_000_000, 2_000_000], "datetime64[ns]"),
                    elapsed=numpy.array([0.0, 0.001, 0.002]),
                    level=numpy.array([0.02, 65.535, numpy.nan]), serial="0001A2B3",
                    first_index=1000)
    frame = r.to_pandas()
    assert list(frame.columns) == ["utc_time", "elapsed_s", "stage", "value", "saturated",
                                   "level"]
    assert list(frame.index) == [1000, 1001, 1002]
    assert frame["stage"].isna().tolist() == [False, False, True]
    assert str(frame["utc_time"].dt.tz) == "UTC"
    assert frame["value"].tolist() == [20, 65535, 7]
