## Sparse arrays wherever subsystem reads numbers: in the index vectors and
## in every numeric field of a FIS structure. Each call either gives the
## result of the same call with full arrays or prints its report; none ends
## Octave or raises an error.

%!shared fis, report, E, G, limit
%! fis = small_fis();
%! report = @(message) sprintf("??? Error using ==> subsystem.cpp\b\b\b\n%s\n\n", message);
%! E = report("Error in inputs arguments, see the help.");
%! G = report(["Error in inputs arguments, see the help.\nAt least, 1 rule for each " ...
%!             "output is needed.\nCheck indices."]);
%! limit = "Too many pairs of indices: at most 2097152 rules can be kept.\n";

%!function [printed, result] = call(varargin)
%!  result = [];
%!  printed = evalc('try, result = subsystem(varargin{:}); catch, end');
%!endfunction

%!function s = sparsified(s)
%!  ## Every double field, at any depth, made sparse.
%!  for k = 1:numel(s)
%!    for name = fieldnames(s)'
%!      value = s(k).(name{1});
%!      if isstruct(value)
%!        s(k).(name{1}) = sparsified(value);
%!      elseif isnumeric(value)
%!        s(k).(name{1}) = sparse(value);
%!      end
%!    end
%!  end
%!endfunction

%!test
%! ## Sparse index vectors, double and logical, rows and columns, with the
%! ## result of the full ones.
%! for c = {{sparse([1 1 2]), sparse([2 1 1])}, {sparse([1; 1; 2]), [2; 1; 1]}, ...
%!          {[1 2], sparse(logical([1 1]))}, {sparse([2 1 1]), [1 2 1]}}
%!   [o, r] = c{1}{:};
%!   [printed, result] = call(fis, o, r);
%!   assert(printed, '');
%!   assert(result, subsystem(fis, full(double(o)), full(double(r))));
%! end

%!test
%! ## The numbers of a FIS structure, every one of them sparse: zeros among
%! ## the params, ranges and consequents are stored by no sparse array.
%! model = fis;
%! model.input(1).mf(1).params = [-10 0 8];
%! model.output(1).mf(1).params = [0 2 0];
%! [printed, result] = call(sparsified(model), [1 1 2], [2 1 1]);
%! assert(printed, '');
%! assert(result, subsystem(model, [1 1 2], [2 1 1]));
%! assert(result.input(1).mf(2).params, [-10 0 8]);

%!test
%! ## Sparse arguments that the gateway or the reader refuses, each with its report.
%! weighted = fis;
%! weighted.rule(2).weight = sparse([0 1]);
%! cases = {
%!   {fis, sparse(1, 1, 1, 1, 1e5), sparse(1, 1, 1, 1, 1e5)}, G
%!   {fis, sparse([1 0 2]), [1 1 1]}, G
%!   {fis, sparse([NaN 1]), [1 1]}, report("Empty and NaN matrices are not valid inputs arguments.")
%!   {fis, sparse(1, 0), sparse(1, 0)}, report("Empty and NaN matrices are not valid inputs arguments.")
%!   {fis, sparse(2, 2), sparse(2, 2)}, E
%!   {fis, sparse(1, 2^21 + 1), sparse(1, 2^21 + 1)}, [limit E]
%!   {fis, sparse(2^21 + 1, 1), sparse(2^21 + 1, 1)}, [limit E]
%!   {sparse(1), 1, 1}, report("Error reading model.")
%!   {weighted, [1 1 2], [2 1 1]}, ["The rule's weigh: 2 is different of 1.\n\n" report("Error reading model.")]
%! };
%! for k = 1:rows(cases)
%!   [printed, result] = call(cases{k, 1}{:});
%!   assert(printed, cases{k, 2}, sprintf('case %d', k));
%!   assert(isempty(result));
%! end
