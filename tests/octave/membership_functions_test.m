## The m-file membership functions give exactly the values of the library's
## own shapes (through tsk_library), element by element over any array of x.

%!function assert_same(type, params, x)
%!  expected = tsk_library('mf', type, params, x);
%!  actual = feval(type, x, params);
%!  assert(size(actual), size(x));
%!  same = actual == expected | (isnan(actual) & isnan(expected));
%!  if ~all(same(:))
%!    k = find(~same, 1);
%!    error('%s [%s] at x = %.17g: %.17g, library %.17g', type, num2str(params), ...
%!          x(k), actual(k), expected(k));
%!  end
%!endfunction

%!shared x
%! ## A dense grid with the corners of the parameter sets below, values
%! ## outside them, infinities and NaN.
%! x = [linspace(-3, 3, 2401), -1:0.05:1, 0.2, 0.3, 0.4, 0.6, 0.8, 0.9, -Inf, Inf, NaN];

%!test
%! ## {type, params}: the defaults and sets with edges of zero length, equal
%! ## corners, exponents that Octave would compute by multiplication, zero
%! ## widths and steep slopes
%! cases = {
%!   'bellmf',  [0.25 2.5 0.5]
%!   'bellmf',  [0.3 1.5 -0.2]
%!   'bellmf',  [-0.7 -0.5 0.1]
%!   'bellmf',  [1 1 0]
%!   'bellmf',  [0 2 0.5]
%!   'constmf', 1
%!   'constmf', -2.5
%!   'sig2mf',  [11 0.25 11 0.75]
%!   'sig2mf',  [-30 -0.5 4 0.5]
%!   'sig2mf',  [800 0 800 0.1]
%!   'sig2mf',  [0 0.25 11 0.75]
%!   'sig2mf',  [-3 0.25 0 0.75]
%!   'trap2mf', [0 0.2 0.3 0.4 0.6 0.8 0.9 1]
%!   'trap2mf', [0 0.2 0.3 0.25 0.6 0.8 0.9 1]
%!   'trap2mf', [-1 -1 0 0 0.2 0.2 0.2 0.9]
%!   'trap2mf', [0.4 0.2 0.3 0.6 0.6 0.9 0.8 0.9]
%! };
%! for k = 1:rows(cases)
%!   assert_same(cases{k, :}, x);
%! end

%!test
%! ## Vectorised: a matrix of x gives a matrix of the same size.
%! m = reshape(x(1:2400), 40, 60);
%! assert_same('bellmf', [0.4 3 0], m);
%! assert_same('trap2mf', [0 0.2 0.3 0.4 0.6 0.8 0.9 1], m);
%! assert_same('sig2mf', [5 -1 5 1], m');
%! assert_same('constmf', 0.5, m');

%!test
%! ## nomf: 1 everywhere, whatever its params, so that it leaves the product of
%! ## a rule's memberships unchanged.
%! assert(nomf(x, []), ones(size(x)));
%! assert(nomf(zeros(3, 2), zeros(1, 0)), ones(3, 2));

%!error <bellmf: PARAMS must hold 3 values> bellmf(0.5, [1 2])
%!error <constmf: PARAMS must hold 1 value> constmf(0.5, [])
%!error <sig2mf: PARAMS must hold 4 values> sig2mf(0.5, [1 2 3])
%!error <trap2mf: PARAMS must hold 8 values> trap2mf(0.5, 1:7)
%!error <PARAMS must hold> bellmf(0.5)
