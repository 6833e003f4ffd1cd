function y = constmf(x, params)
%CONSTMF  Constant membership function.
%   Y = CONSTMF(X, K) returns K for every element of X, in an array of the
%   size of X. K is one number, and it is returned as it is, also outside
%   [0, 1]. A NaN element of X (a missing value) gives NaN.
%
%   See also subsystem, nomf, bellmf, sig2mf, trap2mf.
if nargin ~= 2 || numel(params) ~= 1
  error('constmf: PARAMS must hold 1 value [k]');
end
y = repmat(params(1), size(x));
y(isnan(x)) = NaN;
end
